#pragma once
// Token buckets per key (an address, a player): `rate` requests a second on
// average, `burst` at once. Each server process counts on its own.
//
// A bucket is one number, the time at which it would be full again (the
// generic cell rate algorithm, the token bucket's equivalent), changed by
// compare-and-swap: requests of one key (every connection from one address)
// take no lock, and those of known keys only share a read lock of the table.
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <shared_mutex>
#include <string>
#include <unordered_map>

namespace Vornik::Board {

class RateLimiter {
public:
    using Clock = std::chrono::steady_clock;
    RateLimiter(double rate, double burst);
    // False when the key has used its allowance; then `retryAfter` says in
    // whole seconds when the next request would pass.
    bool Allow(const std::string& key, int& retryAfter, Clock::time_point now = Clock::now());

private:
    struct Bucket {
        explicit Bucket(std::int64_t full) : fullAt(full) {}
        std::atomic<std::int64_t> fullAt;  // nanoseconds on Clock; at or before now: full
    };
    struct Shard {
        std::shared_mutex mutex;
        std::unordered_map<std::string, Bucket> buckets;
    };
    static constexpr std::size_t kShards = 16;
    static constexpr std::size_t kMaxKeysPerShard = 65536;

    bool Take(Bucket& bucket, std::int64_t now, int& retryAfter) const;

    std::int64_t _interval;   // nanoseconds one request costs
    std::int64_t _tolerance;  // how far ahead of now the bucket may run: (burst - 1) requests
    std::array<Shard, kShards> _shards;
};

}  // namespace Vornik::Board
