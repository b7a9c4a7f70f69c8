/*
 * Runs posted jobs on a fixed set of threads that take them from the front of one bounded queue. A
 * single mutex guards the queue and the stopping flag. Once stopping is set, TryPost refuses, and
 * a worker leaves only when it finds the queue empty.
 */
#include "board/VerifyPool.h"

namespace Vornik::Board {

VerifyPool::VerifyPool(int workers, std::size_t capacity) : _capacity(capacity) {
    for (int i = 0; i < workers; ++i) _threads.emplace_back([this] { Work(); });
}

VerifyPool::~VerifyPool() { Stop(); }

bool VerifyPool::TryPost(std::function<void()> job) {
    {
        std::lock_guard lock(_mutex);
        if (_stopping || _jobs.size() >= _capacity) return false;
        _jobs.push_back(std::move(job));
    }
    _wake.notify_one();
    return true;
}

void VerifyPool::Stop() {
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _wake.notify_all();
    for (std::thread& t : _threads)
        if (t.joinable()) t.join();
}

std::size_t VerifyPool::queued() {
    std::lock_guard lock(_mutex);
    return _jobs.size();
}

void VerifyPool::Work() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(_mutex);
            _wake.wait(lock, [this] { return _stopping || !_jobs.empty(); });
            if (_jobs.empty()) return;  // stopping, and nothing left to finish
            job = std::move(_jobs.front());
            _jobs.pop_front();
        }
        // Runs without the lock, so other workers and TryPost go on meanwhile. An exception
        // leaving a job would end the process.
        job();
    }
}

}  // namespace Vornik::Board
