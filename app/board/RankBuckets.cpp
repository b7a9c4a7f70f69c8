/*
 * Splits scores into buckets on each level, to list the ranges a rank sums and to record changes
 * in the same buckets.
 */
#include "board/RankBuckets.h"

#include <limits>

namespace Vornik::Board {

std::vector<RankBuckets::Range> RankBuckets::Above(std::int64_t score) {
    std::vector<Range> ranges;
    for (int level = 0; level < kLevels; ++level) {
        const std::int64_t bucket = BucketOf(score, level);
        // For score 5000, level 0 covers 5001 to 5119 and level 1 buckets 5 to 1023.
        const std::int64_t last = level + 1 < kLevels ? ((BucketOf(score, level + 1) + 1) << kBits) - 1
                                                      : std::numeric_limits<std::int64_t>::max();
        // Score 1023 ends its level-1 bucket, so level 0 adds no range.
        if (bucket < last) ranges.push_back({level, bucket + 1, last});
    }
    return ranges;
}

void RankBuckets::Add(Deltas& deltas, std::int64_t score, std::int64_t change) {
    for (int level = 0; level < kLevels; ++level) {
        auto key = std::make_pair(level, BucketOf(score, level));
        // A new key starts at zero; +1 and then -1 removes it again.
        if ((deltas[key] += change) == 0) deltas.erase(key);
    }
}

}  // namespace Vornik::Board
