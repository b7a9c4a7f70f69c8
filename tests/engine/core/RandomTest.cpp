/*
 * Checks the seeded generator: repeatable sequences, and the bounds of the integer and float forms
 * of Range, which treat the maximum differently.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/core/Random.h"

using Engine::Random;

TEST(RandomTest, TheSameSeedGivesTheSameSequence) {
    Random::InitState(42);
    std::vector<float> a;
    for (int i = 0; i < 16; ++i) a.push_back(Random::Range(-1.0f, 1.0f));
    Random::InitState(42);
    // Exact comparison is right here, since equal state must give identical floats.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(Random::Range(-1.0f, 1.0f), a[static_cast<std::size_t>(i)]);
}

TEST(RandomTest, IntRangesExcludeTheMaximumAndReachEveryOtherValue) {
    Random::InitState(7);
    std::set<int> seen;
    // Enough draws that missing one of five values is practically impossible.
    for (int i = 0; i < 2000; ++i) {
        int v = Random::Range(3, 8);
        ASSERT_GE(v, 3);
        ASSERT_LT(v, 8);
        seen.insert(v);
    }
    EXPECT_EQ(seen, (std::set<int>{3, 4, 5, 6, 7}));
    EXPECT_EQ(Random::Range(5, 5), 5);
    // An empty or reversed range returns the minimum.
    EXPECT_EQ(Random::Range(5, 2), 5);
}

TEST(RandomTest, FloatRangesStayWithinBothEnds) {
    Random::InitState(9);
    for (int i = 0; i < 2000; ++i) {
        float v = Random::Range(15.0f, 45.0f);
        ASSERT_GE(v, 15.0f);
        ASSERT_LE(v, 45.0f);
    }
    EXPECT_EQ(Random::Range(2.0f, 2.0f), 2.0f);
}
