#pragma once
// Worker threads for the slow part of a submission (playing the run back and
// storing it), off the network threads, with a bounded queue so a burst is
// refused at once instead of piling up.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace Vornik::Board {

class VerifyPool {
public:
    VerifyPool(int workers, std::size_t capacity);
    ~VerifyPool();
    VerifyPool(const VerifyPool&) = delete;
    VerifyPool& operator=(const VerifyPool&) = delete;

    // False when the queue is full or the pool is stopping.
    bool TryPost(std::function<void()> job);
    // Finishes every queued job, then ends the workers.
    void Stop();
    std::size_t queued();

private:
    void Work();

    std::size_t _capacity;
    std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<std::function<void()>> _jobs;
    bool _stopping = false;
    std::vector<std::thread> _threads;
};

}  // namespace Vornik::Board
