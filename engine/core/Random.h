#pragma once
#include <cstdint>
#include <random>

namespace Engine {

// The shared random generator. Seeded once (the game's --seed), it makes runs
// repeatable: the same seed and the same input give the same frames. Ranges are
// computed from the raw generator output rather than the standard library's
// distributions, whose results differ between library versions.
class Random {
public:
    static void InitState(std::uint32_t seed);
    // A float in [min, max]: both ends can come out.
    static float Range(float min, float max);
    // An int in [min, max): the maximum is excluded (min when max <= min).
    static int Range(int min, int max);
    // A float in [0, 1].
    static float value();
    static std::uint32_t NextUInt();
    // The whole generator, to put back later: a watch screen shows a recorded
    // game on the recorded seed and then gives the viewer's generator back.
    static std::mt19937 state() { return Engine(); }
    static void SetState(const std::mt19937& state) { Engine() = state; }

private:
    static std::mt19937& Engine();
};

}  // namespace Engine
