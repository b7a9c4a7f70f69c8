#pragma once
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Screen.h"

namespace TestSupport {

// Puts the engine's process-wide state back to a fresh start: no objects,
// tweens, routines or delayed calls, the clock and input at zero (all through
// World::Reset), no physics simulation, and the default screen. Content
// caches, the audio device and the framework's services are left to the
// fixtures that use them.
inline void ResetEngineState() {
    Engine::World::Reset();
    Engine::PhysicsWorld::Reset();
    Engine::Screen::Reset();
}

// The base of every test that runs the engine: each test starts and ends on
// that fresh state, so no test sees another's objects.
class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override { ResetEngineState(); }
    void TearDown() override { ResetEngineState(); }
};

}  // namespace TestSupport
