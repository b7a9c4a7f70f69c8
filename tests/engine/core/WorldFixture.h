/*
 * Supplies tests of the object world with a fixed 60 Hz frame step and a log of lifecycle hooks.
 * Recorder components append to one static journal owned by the fixture class, and tests read it
 * back after stepping frames.
 */
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/core/Behaviour.h"
#include "engine/core/World.h"

namespace EngineTest {

// A fresh world per test, and a shared journal that test components write to.
class WorldTest : public TestSupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The journal is static and outlives each test, so entries from the previous one have to
        // go.
        journal().clear();
    }
    static void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) Engine::World::Get().Step(1.0f / 60.0f);
    }

public:
    static std::vector<std::string>& journal() {
        static std::vector<std::string> j;
        return j;
    }
};

// Writes "<tag>.<Hook>" for every hook it receives.
class Recorder : public Engine::Behaviour {
public:
    std::string tag = "r";
    // The tag is read at each call. Hooks that ran inside AddComponent, before a test could set
    // the tag, stay logged under "r".
    void Note(const char* hook) { WorldTest::journal().push_back(tag + "." + hook); }

protected:
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void AfterUpdates() override { Note("AfterUpdates"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
};

}  // namespace EngineTest
