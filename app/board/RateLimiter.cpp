/*
 * Admits or refuses requests by pushing forward a time kept per key. Allow finds the key's shard
 * and bucket, taking the exclusive lock only when the key is unknown; either way Take decides.
 */
#include "board/RateLimiter.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <mutex>

namespace Vornik::Board {

// Rate 2 and burst 5 give an interval of 0.5 s and a tolerance of 2 s. The lower bound on the rate
// avoids dividing by zero.
RateLimiter::RateLimiter(double rate, double burst)
    : _interval(static_cast<std::int64_t>(1e9 / std::max(rate, 1e-9))),
      _tolerance(static_cast<std::int64_t>(std::max(0.0, burst - 1.0) * 1e9 / std::max(rate, 1e-9))) {}

bool RateLimiter::Take(Bucket& bucket, std::int64_t now, int& retryAfter) const {
    std::int64_t full = bucket.fullAt.load(std::memory_order_relaxed);
    for (;;) {
        const std::int64_t from = std::max(full, now);
        // With those numbers five requests pass at once, the fifth 2 s ahead. The sixth would be
        // 2.5 s ahead and is told 1, its 0.5 s rounded up. A refusal stores nothing, so it does
        // not lengthen the wait.
        if (from - now > _tolerance) {
            const double wait = static_cast<double>(from - _tolerance - now) / 1e9;
            retryAfter = std::max(1, static_cast<int>(std::ceil(wait)));
            return false;
        }
        // A failed exchange loads the current value into full, and the loop decides again.
        if (bucket.fullAt.compare_exchange_weak(full, from + _interval, std::memory_order_relaxed)) return true;
    }
}

bool RateLimiter::Allow(const std::string& key, int& retryAfter, Clock::time_point now) {
    const std::int64_t t = std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count();
    Shard& shard = _shards[std::hash<std::string>{}(key) % kShards];
    {
        std::shared_lock lock(shard.mutex);
        auto found = shard.buckets.find(key);
        if (found != shard.buckets.end()) return Take(found->second, t, retryAfter);
    }
    std::unique_lock lock(shard.mutex);
    if (shard.buckets.size() >= kMaxKeysPerShard) {
        // Full buckets hold no information: forget them, so a flood of
        // addresses cannot grow the table without bound.
        for (auto it = shard.buckets.begin(); it != shard.buckets.end();)
            it = it->second.fullAt.load() <= t ? shard.buckets.erase(it) : std::next(it);
        if (shard.buckets.size() >= kMaxKeysPerShard) shard.buckets.clear();
    }
    // Another thread may have added the key between the two locks; try_emplace then keeps its
    // bucket. A new one starts far in the past, hence full.
    auto [it, added] = shard.buckets.try_emplace(key, std::numeric_limits<std::int64_t>::min() / 2);
    return Take(it->second, t, retryAfter);
}

}  // namespace Vornik::Board
