#include "board/RateLimiter.h"

#include <cmath>
#include <functional>

namespace Vornik::Board {

bool RateLimiter::Allow(const std::string& key, int& retryAfter, Clock::time_point now) {
    Shard& shard = _shards[std::hash<std::string>{}(key) % kShards];
    std::lock_guard lock(shard.mutex);
    if (shard.buckets.size() >= kMaxKeysPerShard) {
        // Keys whose bucket has refilled hold no information: forget them,
        // so a flood of addresses cannot grow the table without bound.
        for (auto it = shard.buckets.begin(); it != shard.buckets.end();) {
            const double seconds = std::chrono::duration<double>(now - it->second.last).count();
            it = it->second.tokens + seconds * _rate >= _burst ? shard.buckets.erase(it) : std::next(it);
        }
        if (shard.buckets.size() >= kMaxKeysPerShard) shard.buckets.clear();
    }
    auto [it, added] = shard.buckets.try_emplace(key, Bucket{_burst, now});
    Bucket& bucket = it->second;
    if (!added) {
        const double seconds = std::chrono::duration<double>(now - bucket.last).count();
        bucket.tokens = std::min(_burst, bucket.tokens + seconds * _rate);
        bucket.last = now;
    }
    if (bucket.tokens >= 1.0) {
        bucket.tokens -= 1.0;
        return true;
    }
    retryAfter = std::max(1, static_cast<int>(std::ceil((1.0 - bucket.tokens) / _rate)));
    return false;
}

}  // namespace Vornik::Board
