#pragma once
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/tween/Tweens.h"

namespace Engine {

// Every case starts and ends with an empty pool, the default settings and a
// rewound frame clock.
class TweenFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Time::Reset();
        Tweens::Clear();
    }
    void TearDown() override {
        Tweens::Clear();
        Time::Reset();
    }

    // `n` frames of `dt` seconds at time scale 1.
    static void Frames(int n, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i) Tweens::Update(dt, dt);
    }
};

// A float target whose tween records every write.
struct Probe {
    float value = 0.0f;
    int writes = 0;
    auto getter() {
        return [this] { return value; };
    }
    auto setter() {
        return [this](float v) {
            value = v;
            ++writes;
        };
    }
    Tween To(float end, float duration, Ease ease = Ease::Linear) {
        return Tweens::To(getter(), setter(), end, duration).SetEase(ease);
    }
};

}  // namespace Engine
