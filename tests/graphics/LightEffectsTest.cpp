// Light flashes, layer of an object tree and the trigger relay.
#include <gtest/gtest.h>

#include <vector>

#include "EngineFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Light.h"
#include "graphics/CollisionListener.h"
#include "graphics/ITriggerEnterReceiver.h"
#include "graphics/Layer.h"
#include "graphics/LightBase.h"

using namespace Engine;
using Quillmoor::CollisionListener;
using Quillmoor::LightBase;

namespace {

// Covers three helpers that act on objects in the world: LightBase, which moves a Light's colour
// and intensity over time, Layer, which marks an object tree or numbers a list of keys, and
// CollisionListener, which passes a trigger entry on to another object. The light and trigger
// tests share one pattern: build the objects, start or arm the effect, then let Seconds step the
// world and look at the outcome. Nothing moves between steps, so what is checked before the first
// one was set by the call itself.
class LightEffectsTest : public TestSupport::EngineFixture {
protected:
    // Turns the time into whole steps of 1/60 s. The added 0.5 rounds to the nearest count, so
    // 0.25 s is 15 steps, and a product that lands just under a whole number does not lose one.
    static void Seconds(float s) {
        for (int i = 0, n = static_cast<int>(s * 60.0f + 0.5f); i < n; ++i) World::Get().Step(1.0f / 60.0f);
    }
    // Alpha is left out, and the tolerance leaves room for the rounding that interpolation over
    // many steps brings.
    static void ExpectColor(Color actual, Color expected) {
        EXPECT_NEAR(actual.r, expected.r, 1e-4f);
        EXPECT_NEAR(actual.g, expected.g, 1e-4f);
        EXPECT_NEAR(actual.b, expected.b, 1e-4f);
    }
    // A white light at intensity 1 with a LightBase that has not been set up.
    LightBase* MakeLight() {
        GameObject* o = GameObject::Create("Lamp");
        light = o->AddComponent<Light>();
        light->SetColor(Color::white());
        light->SetIntensity(1.0f);
        return o->AddComponent<LightBase>();
    }
    // Not owned: the light belongs to the object in the world. It stays null in tests that do not
    // call MakeLight.
    Light* light = nullptr;
};

TEST_F(LightEffectsTest, AFlashJumpsToItsColourAndFallsBackToTheRestingState) {
    LightBase* flash = MakeLight();
    // No set-up call comes first, so the flash itself has to find the light and note its white
    // colour and intensity 1 as the state to return to. The flash values are on the light before a
    // step has run.
    flash->TweenFrom(Color::red(), 3.0f, 0.5f);
    ExpectColor(light->color(), Color::red());
    EXPECT_FLOAT_EQ(light->intensity(), 3.0f);
    // Halfway through, the intensity only has to lie between the two ends, which leaves the shape
    // of the curve open.
    Seconds(0.25f);
    EXPECT_GT(light->intensity(), 1.0f);
    EXPECT_LT(light->intensity(), 3.0f);
    // Brings the total to 0.55 s, a few steps past the end, so the final values are reached
    // whatever the rounding of the steps.
    Seconds(0.3f);
    ExpectColor(light->color(), Color::white());
    EXPECT_NEAR(light->intensity(), 1.0f, 1e-4f);
    ExpectColor(flash->baseColor(), Color::white());
    EXPECT_EQ(flash->light(), light) << "it took the light of its own object";
}

TEST_F(LightEffectsTest, AMoveToANewRestingStateIsWhereLaterFlashesReturn) {
    LightBase* lamp = MakeLight();
    lamp->TweenTo(Color::blue(), 2.0f, 1.0f);
    ExpectColor(light->color(), Color::white());  // starts from the resting state
    Seconds(0.5f);
    ExpectColor(lamp->baseColor(), Color::white());  // the resting state changes only when the move ends
    Seconds(0.55f);
    ExpectColor(light->color(), Color::blue());
    EXPECT_NEAR(light->intensity(), 2.0f, 1e-4f);
    ExpectColor(lamp->baseColor(), Color::blue());
    EXPECT_FLOAT_EQ(lamp->baseIntensity(), 2.0f);

    // Had the finished move not replaced the resting state, this flash would fall back to white at
    // intensity 1.
    lamp->TweenFrom(Color::red(), 5.0f, 0.5f);
    Seconds(0.55f);
    ExpectColor(light->color(), Color::blue());
    EXPECT_NEAR(light->intensity(), 2.0f, 1e-4f);
}

TEST_F(LightEffectsTest, WithoutALightNothingHappens) {
    auto* lamp = GameObject::Create("NoLight")->AddComponent<LightBase>();
    // Neither the call nor the steps after it may fail on the missing light.
    lamp->TweenFrom(Color::red(), 3.0f, 0.5f);
    Seconds(0.6f);
    EXPECT_EQ(lamp->light(), nullptr);
}

TEST_F(LightEffectsTest, SettingTheLayerReachesEveryDescendant) {
    GameObject* root = GameObject::Create("Root");
    std::vector<GameObject*> all{root};
    GameObject* parent = root;
    // Adds two children per level and goes on below the second, which gives seven objects with the
    // root. Both leaves and parents with children of their own are covered.
    for (int depth = 0; depth < 3; ++depth) {
        for (int i = 0; i < 2; ++i) {
            GameObject* child = GameObject::Create("Child");
            child->transform()->SetParent(parent->transform(), false);
            all.push_back(child);
        }
        parent = all.back();
    }
    GameObject* outside = GameObject::Create("Outside");
    Quillmoor::Layer<>::SetLayer(5, root);
    for (GameObject* o : all) EXPECT_EQ(o->layer(), 5) << o->name();
    // An object beside the tree keeps layer 0, so the change follows the hierarchy and not the
    // whole world.
    EXPECT_EQ(outside->layer(), 0);
}

TEST_F(LightEffectsTest, ALayerTableMapsKeysToTheirPlaceInTheList) {
    enum class Kind { Ground, Water, Sky };
    Quillmoor::Layer<Kind> table;
    table.Setup({{Kind::Ground, "Ground"}, {Kind::Sky, "Sky"}});
    // The id is the position in the list passed to Setup, not the enum value: Sky has the value 2
    // but id 1. A key that was not listed gives -1.
    EXPECT_EQ(table.GetId(Kind::Ground), 0);
    EXPECT_EQ(table.GetId(Kind::Sky), 1);
    EXPECT_EQ(table.GetId(Kind::Water), -1);
}

// Keeps each entry it is told about, so a repeated report would show in the size of the list. The
// pointers are not owned.
class Receiver : public Behaviour, public Quillmoor::ITriggerEnterReceiver {
public:
    std::vector<Collider*> entered;
    void ReceiveTriggerEnter(Collider* other) override { entered.push_back(other); }
};

// A trigger child under a parent that receives; a ball dropped through it.
struct RelayScene {
    GameObject* parent = nullptr;
    CollisionListener* listener = nullptr;
    BoxCollider* ball = nullptr;
};

// The receiver is added after SetTarget, so the listener cannot depend on a lookup made when the
// target was set. The ball starts above the sensor, and its Rigidbody lets it fall.
RelayScene MakeRelay(bool parentReceives) {
    RelayScene s;
    s.parent = GameObject::Create("Parent");
    GameObject* sensor = GameObject::Create("Sensor");
    sensor->transform()->SetParent(s.parent->transform(), false);
    sensor->AddComponent<BoxCollider>()->SetIsTrigger(true);
    s.listener = sensor->AddComponent<CollisionListener>();
    s.listener->SetTarget(s.parent);
    if (parentReceives) s.parent->AddComponent<Receiver>();
    GameObject* ball = GameObject::Create("Ball");
    ball->transform()->SetPosition({0.0f, 2.0f, 0.0f});
    s.ball = ball->AddComponent<BoxCollider>();
    ball->AddComponent<Rigidbody>();
    return s;
}

TEST_F(LightEffectsTest, ATriggerOnAChildReachesTheTargetsReceiver) {
    RelayScene s = MakeRelay(true);
    Seconds(1.5f);
    auto* receiver = s.parent->GetComponent<Receiver>();
    // One entry, although the ball needs several steps to pass through the sensor.
    ASSERT_EQ(receiver->entered.size(), 1u);
    EXPECT_EQ(receiver->entered[0], s.ball);
    EXPECT_EQ(s.listener->Target(), s.parent);
}

TEST_F(LightEffectsTest, ATargetWithoutAReceiverIsLoggedAndTheEntryGoesNowhere) {
    MakeRelay(false);
    // Starts after the scene is built, so the single error counted comes from the steps. The
    // message has to name the target that lacks a receiver.
    LogCapture log;
    Seconds(1.5f);
    ASSERT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_NE(log.entries()[0].text.find("Parent"), std::string::npos) << log.entries()[0].text;
}

}  // namespace
