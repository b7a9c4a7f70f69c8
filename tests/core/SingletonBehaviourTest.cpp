/*
 * Checks how singleton components are found, replaced and forgotten, and how the behaviour base
 * classes create child objects, cache transforms and attach controllers. A singleton becomes known
 * either through CreateObject or when instance() searches the scene, and IsExistInstance reports
 * only what is already known. The order of those reads therefore matters in the tests.
 */
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "core/BehaviourBase.h"
#include "core/CharacterBase.h"
#include "core/Controller.h"
#include "core/SingletonBehaviour.h"
#include "core/UIBehaviourBase.h"
#include "engine/core/World.h"

using namespace Quillmoor;
using Engine::GameObject;
using Engine::World;

namespace {

// Each type instantiates the template separately, so Service and Other have separate instances.
// Other is never made through CreateObject here, which keeps it for the cases that depend on
// searching.
class Service : public SingletonBehaviour<Service> {};
class Other : public SingletonBehaviour<Other> {};
class PartA : public Engine::Behaviour {};
class PartB : public Engine::Behaviour {};

class SingletonTest : public TestSupport::EngineFixture {
protected:
    static void Frame() { World::Get().Step(1.0f / 60.0f); }
};

// Reading an absent singleton gives null and does not create one.
TEST_F(SingletonTest, NothingCreatedAndNothingInTheSceneReadsEmpty) {
    EXPECT_EQ(Other::instance(), nullptr);
    EXPECT_FALSE(Other::IsExistInstance());
}

TEST_F(SingletonTest, APlacedInstanceCountsOnlyOnceInstanceWasRead) {
    auto* placed = GameObject::Create("placed")->AddComponent<Other>();
    // Must be asked before instance(): that call finds the placed component and remembers it,
    // after which the same question is answered with true.
    EXPECT_FALSE(Other::IsExistInstance());
    EXPECT_EQ(Other::instance(), placed);
    EXPECT_TRUE(Other::IsExistInstance());
}

TEST_F(SingletonTest, CreateObjectRegistersAtOnceSurvivesSceneLoadsAndTheNewerOneWins) {
    GameObject* first = Service::CreateObject(nullptr);
    EXPECT_EQ(first->name(), "Service");
    EXPECT_TRUE(Service::IsExistInstance());
    // Survival is checked through the scene handle, not by loading a scene: the object belongs to
    // the persistent scene from the moment it is made.
    EXPECT_EQ(first->sceneHandle(), World::kPersistentScene);
    GameObject* second = Service::CreateObject(nullptr);
    EXPECT_EQ(Service::instance(), second->GetComponent<Service>());
    EXPECT_NE(first, second);
}

TEST_F(SingletonTest, ADestroyedInstanceIsForgottenAndTheNextReadSearchesAgain) {
    GameObject* made = Service::CreateObject(nullptr);
    auto* placed = GameObject::Create("placed")->AddComponent<Service>();
    Engine::Object::Destroy(made);
    // Destroy is followed by a step so that the removal has taken effect before the singleton is
    // read.
    Frame();
    // False although a placed Service is still in the scene, because nothing has read it through
    // instance() yet. The next line does, and the search finds it.
    EXPECT_FALSE(Service::IsExistInstance());
    EXPECT_EQ(Service::instance(), placed);
}

class Maker : public BehaviourBase {};

TEST_F(SingletonTest, CreateSceneObjectMakesANamedChildWithTheListedComponents) {
    auto* maker = GameObject::Create("P")->AddComponent<Maker>();
    GameObject* made = maker->CreateSceneObject<PartA, PartB>("N");
    EXPECT_EQ(made->name(), "N");
    EXPECT_EQ(made->transform()->parent(), maker->transform());
    EXPECT_NE(made->GetComponent<PartA>(), nullptr);
    EXPECT_NE(made->GetComponent<PartB>(), nullptr);
    EXPECT_EQ(maker->myTransform(), maker->transform());
    // The static form takes the parent explicitly, and null makes a root object, whereas the
    // member call above parents to the maker.
    GameObject* root = BehaviourBase::CreateSceneObject<PartA>("R", nullptr);
    EXPECT_EQ(root->transform()->parent(), nullptr);
}

class Panel : public UIBehaviourBase {};

TEST_F(SingletonTest, InterfaceComponentsCacheTheirRectTransform) {
    // The object is created with a rect transform, which the interface component expects to find
    // as its transform.
    auto* p = GameObject::Create("ui", {.rectTransform = true})->AddComponent<Panel>();
    EXPECT_EQ(p->MyRectTransform(), p->transform());
    EXPECT_EQ(p->myTransform(), p->transform());
}

class Walker : public Controller<int> {
public:
    using Controller<int>::Setup;
    int setups = 0;
    // Overriding this overload alone would hide Setup(int), so the using-declaration above keeps
    // w->Setup(7) callable.
    void Setup() override { ++setups; }
    int target() const { return _controlTarget; }
};
class Hero : public CharacterBase {};

TEST_F(SingletonTest, ACharacterAttachesItsControllerToItselfAndSetsItUp) {
    auto* hero = GameObject::Create("hero")->AddComponent<Hero>();
    // SetupController adds the controller to the hero's own object, stores it and calls the Setup
    // without arguments once. The target is not part of that step and is given later through
    // Setup(7).
    Walker* w = hero->SetupController<Walker>();
    EXPECT_EQ(w->gameObject(), hero->gameObject());
    EXPECT_EQ(hero->_myController.get(), w);
    EXPECT_EQ(w->setups, 1);
    w->Setup(7);
    EXPECT_EQ(w->target(), 7);
}

}  // namespace
