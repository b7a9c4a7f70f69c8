#include "engine/core/Random.h"

namespace Engine {

std::mt19937& Random::Engine() {
    static std::mt19937 engine(0x5eed1234u);
    return engine;
}

void Random::InitState(std::uint32_t seed) { Engine().seed(seed); }

std::uint32_t Random::NextUInt() { return static_cast<std::uint32_t>(Engine()()); }

float Random::value() {
    // 24 bits divided by 2^24 - 1 reaches 1.0 exactly, so both ends are possible.
    return static_cast<float>(NextUInt() >> 8) / static_cast<float>((1u << 24) - 1u);
}

float Random::Range(float min, float max) { return min + (max - min) * value(); }

int Random::Range(int min, int max) {
    if (max <= min) return min;
    std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    // Multiply-shift keeps the bias below 2^-32 for any span a game uses.
    std::uint64_t r = (static_cast<std::uint64_t>(NextUInt()) * span) >> 32;
    return static_cast<int>(min + static_cast<std::int64_t>(r));
}

}  // namespace Engine
