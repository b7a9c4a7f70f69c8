#pragma once
// Counts of entries by score at a few levels of coarseness, so that a rank
// is a sum over at most a few thousand count rows whatever the board's size.
// Level 0 counts each exact score; level l counts scores in buckets of
// 2^(10 l). The entries strictly above a score s are the level-0 counts of
// the scores above s inside s's level-1 bucket, plus the level-1 counts
// above s's level-1 bucket inside its level-2 bucket, and so on; the top
// level counts every bucket above.
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace Vornik::Board {

class RankBuckets {
public:
    static constexpr int kLevels = 4;
    static constexpr int kBits = 10;
    // Scores are whole numbers in [0, kMaxScore].
    static constexpr std::int64_t kMaxScore = (std::int64_t{1} << 53) - 1;

    struct Range {
        int level;
        std::int64_t firstBucket;  // inclusive
        std::int64_t lastBucket;   // inclusive
    };
    // The bucket ranges whose counts add up to the entries scoring above `score`.
    static std::vector<Range> Above(std::int64_t score);
    static std::int64_t BucketOf(std::int64_t score, int level) { return score >> (kBits * level); }

    // Count changes, summed per (level, bucket), zeros dropped.
    using Deltas = std::map<std::pair<int, std::int64_t>, std::int64_t>;
    static void Add(Deltas& deltas, std::int64_t score, std::int64_t change);
};

}  // namespace Vornik::Board
