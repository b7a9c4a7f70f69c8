#pragma once
// Counts heap allocations made by the whole program. Include in exactly one
// source file of a benchmark program: it replaces the global operator new.
#include <atomic>
#include <cstdlib>
#include <new>

// GCC 12 pairs the inline operator new below with the library's delete when it
// inlines across them and warns of a mismatch that cannot happen: both sides
// are malloc/free here.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace BenchAlloc {
inline std::atomic<long> count{0};
inline long Count() { return count.load(std::memory_order_relaxed); }
}  // namespace BenchAlloc

void* operator new(std::size_t size) {
    BenchAlloc::count.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void* operator new(std::size_t size, std::align_val_t align) {
    BenchAlloc::count.fetch_add(1, std::memory_order_relaxed);
    std::size_t a = static_cast<std::size_t>(align);
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
