#pragma once
// Token buckets per key (an address, a player): `rate` requests a second on
// average, `burst` at once. Each server process counts on its own.
#include <array>
#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace Vornik::Board {

class RateLimiter {
public:
    using Clock = std::chrono::steady_clock;
    RateLimiter(double rate, double burst) : _rate(rate), _burst(burst) {}
    // False when the key has used its allowance; then `retryAfter` says in
    // whole seconds when the next request would pass.
    bool Allow(const std::string& key, int& retryAfter, Clock::time_point now = Clock::now());

private:
    struct Bucket {
        double tokens;
        Clock::time_point last;
    };
    struct Shard {
        std::mutex mutex;
        std::unordered_map<std::string, Bucket> buckets;
    };
    static constexpr std::size_t kShards = 16;
    static constexpr std::size_t kMaxKeysPerShard = 65536;

    double _rate, _burst;
    std::array<Shard, kShards> _shards;
};

}  // namespace Vornik::Board
