/*
 * Drives the scene changer through real scene files mounted from the test data folder and checks
 * when the old controller ends, when the new one arrives and what the callback receives.
 * Controllers and states append to a shared journal, so the order of events can be compared as a
 * list of strings. A named change ends the old scene inside the call, while the tests step a few
 * frames before they look for the new controller. The fixture registers the component types and
 * mounts the data before it creates a fresh changer for each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineFixture.h"
#include "core/SceneBase.h"
#include "core/SceneManager.h"
#include "core/StateBehavior.h"
#include "engine/content/Resources.h"
#include "engine/core/World.h"
#include "engine/reflect/TypeRegistry.h"

using Engine::GameObject;
using Engine::World;

namespace {

// The list lives for the whole test process, so SetUp clears it; without that, entries from one
// test would show up in the next.
std::vector<std::string>& Journal() {
    static std::vector<std::string> j;
    return j;
}

// Three scene controllers: the one loaded first, the one the next scene file
// carries, and one of another type in a third scene file.
class ChangerFirstScene;
// The forward declaration above lets the state name its owner type before that class is complete,
// since the owner in turn needs the state template.
class ChangerFirstState : public Quillmoor::DesignPattern::StateBehavior<ChangerFirstScene> {
public:
    void OnExit() override { Journal().push_back("first.OnExit"); }
};
class ChangerFirstScene
    : public Quillmoor::SceneBase<ChangerFirstScene, Quillmoor::DesignPattern::StateBehavior<ChangerFirstScene>> {};

class ChangerNextScene
    : public Quillmoor::SceneBase<ChangerNextScene, Quillmoor::DesignPattern::StateBehavior<ChangerNextScene>> {
    // Controllers that come out of scene files need this macro and the registration in SetUp.
    // ChangerFirstScene is added from code and has neither.
    ENGINE_COMPONENT(ChangerNextScene, Quillmoor::BehaviourBase)
protected:
    // Writes its entry before handing on to SceneBase::Awake, which must still run because this
    // override replaces it.
    void Awake() override {
        Journal().push_back("next.Awake");
        SceneBase::Awake();
    }
};

class ChangerOtherScene
    : public Quillmoor::SceneBase<ChangerOtherScene, Quillmoor::DesignPattern::StateBehavior<ChangerOtherScene>> {
    ENGINE_COMPONENT(ChangerOtherScene, Quillmoor::BehaviourBase)
};

class SceneManagerTest : public TestSupport::EngineFixture {
protected:
    void SetUp() override {
        // A function-local static runs its initializer once, so types are registered and the
        // folder mounted a single time although SetUp runs for each test. The stored result is
        // asserted every time, so a failed mount fails every test here.
        static const bool ready = [] {
            Engine::TypeRegistry::Register<ChangerNextScene>();
            Engine::TypeRegistry::Register<ChangerOtherScene>();
            return Engine::Resources::Mount(VORNIK_SOURCE_DIR "/tests/data");
        }();
        ASSERT_TRUE(ready);
        EngineFixture::SetUp();
        Journal().clear();
        // Comes after the base SetUp because it needs the world that the fixture prepares; the
        // tests then fetch this changer through instance().
        Quillmoor::SceneManager::CreateObject(nullptr);
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) World::Get().Step(1.0f / 60.0f);
    }
};

TEST_F(SceneManagerTest, TheOldControllerExitsBeforeTheLoadAndTheNewOneIsHandedOver) {
    auto* first = GameObject::Create("First");
    first->AddComponent<ChangerFirstState>();
    auto* firstScene = first->AddComponent<ChangerFirstScene>();
    firstScene->SetState<ChangerFirstState>();
    auto* changer = Quillmoor::SceneManager::instance();
    // Nothing was passed to the changer, so adding the component alone must have registered the
    // controller as the current scene.
    EXPECT_EQ(changer->CurrentScene(), firstScene);

    ChangerNextScene* handed = nullptr;
    int calls = 0;
    changer->ChangeScene<ChangerNextScene>("ChangerNext", [&](ChangerNextScene* s) {
        handed = s;
        ++calls;
    });
    // No frame has run since ChangeScene, so both the exit and the cleared current scene are
    // effects of the call itself.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"first.OnExit"})) << "the old scene ends before anything loads";
    EXPECT_EQ(changer->CurrentScene(), nullptr);
    Frames(4);
    ASSERT_EQ(calls, 1);
    ASSERT_NE(handed, nullptr);
    EXPECT_EQ(changer->CurrentScene(), handed);
    EXPECT_EQ(Journal().back(), "next.Awake");
    EXPECT_EQ(Engine::SceneManager::GetActiveScene().name, "ChangerNext");
    EXPECT_TRUE(Quillmoor::SceneManager::IsExistInstance()) << "the changer survives the scene change";
}

TEST_F(SceneManagerTest, AControllerOfAnotherTypeIsHandedOverAsEmptyAndNoCallbackStillLoads) {
    auto* changer = Quillmoor::SceneManager::instance();
    int calls = 0;
    // A non-null marker that is never dereferenced. It lets the later null check prove that the
    // callback really passed null, rather than that the variable was left untouched.
    ChangerNextScene* handed = reinterpret_cast<ChangerNextScene*>(1);
    changer->ChangeScene<ChangerNextScene>("ChangerPlain", [&](ChangerNextScene* s) {
        handed = s;
        ++calls;
    });
    Frames(4);
    EXPECT_EQ(calls, 1);
    // The type mismatch affects only what the callback gets: the scene is loaded and its own
    // controller is current, as the next check shows.
    EXPECT_EQ(handed, nullptr);
    EXPECT_NE(changer->CurrentScene(), nullptr);

    changer->ChangeScene<ChangerNextScene>("ChangerNext");
    Frames(4);
    EXPECT_NE(dynamic_cast<ChangerNextScene*>(changer->CurrentScene()), nullptr);
}

TEST_F(SceneManagerTest, ChangeSceneWithoutANameMakesAControllerUnderTheChanger) {
    auto* changer = Quillmoor::SceneManager::instance();
    // This overload returns the controller directly, with no frames stepped, and names the new
    // object after the type.
    auto* made = changer->ChangeScene<ChangerOtherScene>();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->gameObject()->name(), "ChangerOtherScene");
    EXPECT_EQ(made->transform()->parent(), changer->transform());
}

}  // namespace
