/*
 * Plays one scene twice with the same seed and input and demands identical results, to the bit. A
 * replay feeds mouse presses at the start of a frame; Dropper answers a press with random numbers,
 * tweens and a routine; RunScene records object poses after each frame. Input, random draws, tween
 * timing and routine timing thus all feed into one list of numbers.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/InputReplay.h"
#include "engine/platform/Application.h"
#include "engine/platform/HeadlessBackend.h"
#include "engine/routine/Routines.h"
#include "engine/routine/WaitForSeconds.h"
#include "engine/tween/TransformTweens.h"

using namespace Engine;

namespace {

// On every press: a random drop position, a shaken slide with randomness, and a
// routine that later scales the block; everything random-driven and timed.
class Dropper : public Behaviour {
protected:
    void Update() override {
        if (!Input::GetMouseButtonDown(0)) return;
        auto* block = GameObject::Create("block");
        block->transform()->SetPosition(Vector3(Random::Range(-1.0f, 1.0f), Random::Range(0.0f, 2.0f), 0.0f));
        DOLocalMove(block->transform(), Vector3(Random::Range(-3.0f, 3.0f), 0.0f, 1.0f), 0.4f).SetEase(Ease::OutBack);
        DOShakePosition(block->transform(), 0.5f, Vector3(0.2f, 0.2f, 0.0f), 20, 90.0f, false, true);
        Routines::Start(this, Grow(block->transform()));
    }
    Routine Grow(Transform* t) {
        // The second draw happens after the wait, so the order in which the shared generator is
        // used depends on when routines resume, which puts routine timing under test too.
        co_await WaitForSeconds(Random::Range(0.1f, 0.3f));
        DOScale(t, Random::Range(0.5f, 2.0f), 0.2f);
    }
};

// Runs the scene for three seconds and returns the bits of every object's pose, frame by frame.
std::vector<std::uint32_t> RunScene(std::uint32_t seed) {
    World::Reset();
    Random::InitState(seed);
    Application app(std::make_unique<HeadlessBackend>(1.0f / 60.0f));
    auto replay = InputReplay::Parse(
        "{\"at\": 0.2, \"press\": \"down\"}\n{\"at\": 0.3, \"press\": \"up\"}\n"
        "{\"at\": 0.9, \"press\": \"down\"}\n{\"at\": 0.9, \"press\": \"up\"}\n{\"at\": 1.7, \"press\": \"down\"}");
    // The hook refers to the local replay, so it must be removed before this function returns.
    // Feeding at the start of the frame lets Update see the press in that same frame.
    int hook = World::Get().AddStageHook(FrameStage::Begin, [&] { replay.Feed(Time::realtimeSinceStartup()); });
    GameObject::Create("dropper")->AddComponent<Dropper>();
    std::vector<std::uint32_t> bits;
    for (int frame = 0; frame < 180; ++frame) {
        app.RunFrame();
        World::Get().ForEachObject([&](GameObject* o) {
            Vector3 p = o->transform()->position(), s = o->transform()->localScale();
            for (float f : {p.x, p.y, p.z, s.x}) {
                std::uint32_t u;
                // Copying the bits makes the comparison stricter than comparing floats: 0.0 and
                // -0.0 count as different, and a NaN matches an identical NaN.
                std::memcpy(&u, &f, sizeof u);
                bits.push_back(u);
            }
        });
    }
    World::Get().RemoveStageHook(hook);
    World::Reset();
    return bits;
}

TEST(DeterminismTest, TheSameSeedAndInputGiveTheSameFramesBitForBit) {
    auto a = RunScene(1234);
    auto b = RunScene(1234);
    // The dropper alone accounts for 180 * 4 = 720 words, so a longer list proves that other
    // objects existed. Without this, two runs that ignored the input would also compare equal.
    ASSERT_GT(a.size(), 180u * 4u) << "the presses made blocks";
    EXPECT_EQ(a, b);
    EXPECT_NE(a, RunScene(99)) << "and the seed matters";
}

}  // namespace
