#pragma once
// Counts heap allocations made by the whole program: malloc, calloc, realloc,
// the aligned ones and operator new, whoever calls them
// (tests/support/AllocatorReplacement.h). Include in exactly one source file
// of a benchmark program.
//
// Counts are per thread kind: the program's main thread (the frame) and all
// other threads (a sound mixer, GL worker threads). With Classify(true), the
// main thread's allocations called from the GL driver (Mesa and the LLVM it
// compiles shaders with) are also counted apart.
//
// With BENCH_ALLOC_STACKS=N in the environment, the first N allocations made
// while Tracking(true) is set print their call stack to standard error
// (after the first BENCH_ALLOC_SKIP=M of them, when that is set too; with
// BENCH_ALLOC_OURS set and Classify(true), only those not made by the driver).
#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

#include "../tests/support/AllocatorReplacement.h"

namespace BenchAlloc {
inline std::atomic<long> mainCount{0};
inline std::atomic<long> otherCount{0};
inline std::atomic<long> stacksLeft{0};
inline std::atomic<long> stacksSkip{0};
inline std::atomic<bool> tracking{false};
inline std::atomic<bool> classify{false};
inline bool stacksOursOnly = false;
inline std::atomic<long> driverCount{0};
inline thread_local bool inHook = false;
// Set on the thread that includes this file's first static: the main thread.
inline const pthread_t* MainThread() {
    static const pthread_t self = pthread_self();
    return &self;
}
inline const bool kMainKnown = (MainThread(), true);

inline long Count() { return mainCount.load(std::memory_order_relaxed); }
inline long OtherThreads() { return otherCount.load(std::memory_order_relaxed); }
// Main-thread allocations made by the GL driver while Classify(true) was set.
inline long FromDriver() { return driverCount.load(std::memory_order_relaxed); }

inline void Classify(bool on) {
    if (on) AllocatorReplacement::ReadDriverRanges();
    classify = on;
}

inline void PrintStack() {
    void* frames[24];
    const int n = backtrace(frames, 24);
    static const char line[] = "--- allocation in a measured frame:\n";
    (void)!write(2, line, sizeof line - 1);
    backtrace_symbols_fd(frames, n, 2);
}

inline void Note(void* caller) {
    if (pthread_equal(pthread_self(), *MainThread()) == 0) {
        otherCount.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    mainCount.fetch_add(1, std::memory_order_relaxed);
    bool driver = false;
    if (classify.load(std::memory_order_relaxed) && !inHook) {
        driver = AllocatorReplacement::InDriver(caller);
        if (driver) driverCount.fetch_add(1, std::memory_order_relaxed);
    }
    if (tracking.load(std::memory_order_relaxed) && !inHook && !(driver && stacksOursOnly) &&
        stacksLeft.load(std::memory_order_relaxed) > 0) {
        inHook = true;
        if (stacksSkip.load(std::memory_order_relaxed) > 0) {
            stacksSkip.fetch_sub(1, std::memory_order_relaxed);
        } else {
            stacksLeft.fetch_sub(1, std::memory_order_relaxed);
            PrintStack();
        }
        inHook = false;
    }
}

// Prints stacks of allocations while on (see above). The first backtrace loads
// the unwinder, which allocates: done here, before anything is measured.
inline void Tracking(bool on) {
    static const bool armed = [] {
        if (const char* n = std::getenv("BENCH_ALLOC_STACKS")) stacksLeft = std::atol(n);
        if (const char* n = std::getenv("BENCH_ALLOC_SKIP")) stacksSkip = std::atol(n);
        stacksOursOnly = std::getenv("BENCH_ALLOC_OURS") != nullptr;
        void* frames[2];
        backtrace(frames, 2);
        return true;
    }();
    (void)armed;
    tracking = on;
}
}  // namespace BenchAlloc

void AllocatorReplacement::Note(void* caller) { BenchAlloc::Note(caller); }
