#pragma once
// Answers to board reads kept for a short time, so a page that thousands of
// clients ask for is read from the store once. A write of this process
// makes every kept answer stale at once (a generation number); writes of
// other processes on a shared database are seen once an answer's time to
// live has passed.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>

namespace Vornik::Board {

class ReadCache {
public:
    using Clock = std::chrono::steady_clock;
    // `ttlSeconds` 0 keeps nothing. At most `capacity` answers are kept.
    explicit ReadCache(double ttlSeconds, std::size_t capacity = 4096);

    // Read before asking the store, and passed to Put with its answer: an
    // answer read across a write is then never served.
    std::uint64_t generation() const;
    std::shared_ptr<const std::string> Get(const std::string& key, Clock::time_point now = Clock::now());
    void Put(const std::string& key, std::uint64_t generation, std::string body, Clock::time_point now = Clock::now());
    // After a write has committed and before it is answered.
    void Invalidate();

private:
    struct Kept {
        std::uint64_t generation;
        Clock::time_point expires;
        std::shared_ptr<const std::string> body;
    };

    const Clock::duration _ttl;
    const std::size_t _capacity;
    std::shared_mutex _mutex;  // shared by the reads of kept answers
    // Changed under the mutex; read without it by every read of a page.
    std::atomic<std::uint64_t> _generation{0};
    Clock::time_point _lastSweep;
    std::unordered_map<std::string, Kept> _kept;
};

}  // namespace Vornik::Board
