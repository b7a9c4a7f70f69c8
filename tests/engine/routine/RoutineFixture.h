#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/routine/Routines.h"

namespace RoutineTest {

// A fresh world per case and a log that hooks and routines write to, each
// entry tagged with the frame it was written in.
class RoutineFixture : public TestSupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        log().clear();
    }

    static void Frame(int n = 1, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i) Engine::World::Get().Step(dt);
    }

public:
    static std::vector<std::string>& log() {
        static std::vector<std::string> l;
        return l;
    }
    static void Note(const std::string& what) {
        log().push_back(what + "@" + std::to_string(Engine::Time::frameCount()));
    }
};

// Hosts routines and notes its Update and LateUpdate when asked to.
class Host : public Engine::Behaviour {
public:
    bool noteHooks = false;

protected:
    void Update() override {
        if (noteHooks) RoutineFixture::Note("Update");
    }
    void LateUpdate() override {
        if (noteHooks) RoutineFixture::Note("LateUpdate");
    }
};

inline void Note(const std::string& what) { RoutineFixture::Note(what); }

inline Host* MakeHost(const char* name = "host") { return Engine::GameObject::Create(name)->AddComponent<Host>(); }

// Sets its flag when destroyed: shows that a routine's frame was torn down.
struct Guard {
    bool* destroyed;
    ~Guard() { *destroyed = true; }
};

}  // namespace RoutineTest
