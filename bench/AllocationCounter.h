#pragma once
// Counts heap allocations made by the whole program. Include in exactly one
// source file of a benchmark program. The C library's entry points (malloc,
// calloc, realloc and the aligned ones) are replaced in the program itself,
// which the dynamic linker prefers over the C library's for every caller,
// shared libraries included (Bullet, libsndfile, Mesa call malloc directly);
// operator new is replaced too and counted once. Every replacement forwards
// to the C library's own allocator, so free() stays the C library's.
//
// Counts are per thread kind: the program's main thread (the frame) and all
// other threads (a sound mixer, GL worker threads).
//
// With BENCH_ALLOC_STACKS=N in the environment, the first N allocations made
// while Tracking(true) is set print their call stack to standard error
// (after the first BENCH_ALLOC_SKIP=M of them, when that is set too).
#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);
}

// GCC 12 pairs the inline operator new below with the library's delete when it
// inlines across them and warns of a mismatch that cannot happen: both sides
// are the C library's allocator here.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace BenchAlloc {
inline std::atomic<long> mainCount{0};
inline std::atomic<long> otherCount{0};
inline std::atomic<long> stacksLeft{0};
inline std::atomic<long> stacksSkip{0};
inline std::atomic<bool> tracking{false};
inline thread_local bool inHook = false;
// Set on the thread that includes this file's first static: the main thread.
inline const pthread_t* MainThread() {
    static const pthread_t self = pthread_self();
    return &self;
}
inline const bool kMainKnown = (MainThread(), true);

inline long Count() { return mainCount.load(std::memory_order_relaxed); }
inline long OtherThreads() { return otherCount.load(std::memory_order_relaxed); }

inline void PrintStack() {
    void* frames[24];
    const int n = backtrace(frames, 24);
    static const char line[] = "--- allocation in a measured frame:\n";
    (void)!write(2, line, sizeof line - 1);
    backtrace_symbols_fd(frames, n, 2);
}

inline void Note() {
    if (pthread_equal(pthread_self(), *MainThread()) == 0) {
        otherCount.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    mainCount.fetch_add(1, std::memory_order_relaxed);
    if (tracking.load(std::memory_order_relaxed) && !inHook && stacksLeft.load(std::memory_order_relaxed) > 0) {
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
        void* frames[2];
        backtrace(frames, 2);
        return true;
    }();
    (void)armed;
    tracking = on;
}
}  // namespace BenchAlloc

extern "C" {
void* malloc(std::size_t size) {
    BenchAlloc::Note();
    return __libc_malloc(size);
}
void* calloc(std::size_t n, std::size_t size) {
    BenchAlloc::Note();
    return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t size) {
    BenchAlloc::Note();
    return __libc_realloc(p, size);
}
void* memalign(std::size_t align, std::size_t size) {
    BenchAlloc::Note();
    return __libc_memalign(align, size);
}
void* aligned_alloc(std::size_t align, std::size_t size) {
    BenchAlloc::Note();
    return __libc_memalign(align, size);
}
int posix_memalign(void** out, std::size_t align, std::size_t size) {
    BenchAlloc::Note();
    void* p = __libc_memalign(align, size);
    if (!p) return 12;  // ENOMEM
    *out = p;
    return 0;
}
}

void* operator new(std::size_t size) {
    BenchAlloc::Note();
    if (void* p = __libc_malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void* operator new(std::size_t size, std::align_val_t align) {
    BenchAlloc::Note();
    if (void* p = __libc_memalign(static_cast<std::size_t>(align), size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) { return ::operator new(size, align); }
void operator delete(void* p) noexcept { __libc_free(p); }
void operator delete[](void* p) noexcept { __libc_free(p); }
void operator delete(void* p, std::size_t) noexcept { __libc_free(p); }
void operator delete[](void* p, std::size_t) noexcept { __libc_free(p); }
void operator delete(void* p, std::align_val_t) noexcept { __libc_free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { __libc_free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { __libc_free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { __libc_free(p); }
