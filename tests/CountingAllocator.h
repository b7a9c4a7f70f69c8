#pragma once
// Counts the heap allocations made on the calling thread while a
// CountAllocations is alive: malloc, calloc, realloc, the aligned ones and
// operator new, whoever calls them (shared libraries such as Bullet call malloc
// directly). Include in exactly one source file of a test program.
//
// Under AddressSanitizer its allocator serves every call and reports each to
// the hooks installed here; otherwise the C library's entry points are
// replaced in the program, which the dynamic linker prefers for every caller.
#include <cstddef>
#include <cstdlib>
#include <new>

namespace TestAlloc {
inline thread_local long* counter = nullptr;
inline void Note() {
    if (counter) ++*counter;
}

// Counts this thread's allocations from construction to destruction.
class CountAllocations {
public:
    CountAllocations() : _previous(counter) { counter = &_count; }
    ~CountAllocations() { counter = _previous; }
    CountAllocations(const CountAllocations&) = delete;
    CountAllocations& operator=(const CountAllocations&) = delete;
    long count() const { return _count; }

private:
    long _count = 0;
    long* _previous;
};
}  // namespace TestAlloc

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TEST_ALLOC_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TEST_ALLOC_ASAN 1
#endif

#ifdef TEST_ALLOC_ASAN
// The sanitizer runtime's own entry point (declared here: its header is not
// installed with every compiler).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                                         void (*free_hook)(const volatile void*));

namespace TestAlloc {
inline void MallocHook(const volatile void*, std::size_t) { Note(); }
inline void FreeHook(const volatile void*) {}
inline const int kHooked = __sanitizer_install_malloc_and_free_hooks(&MallocHook, &FreeHook);
}  // namespace TestAlloc

#else

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);

void* malloc(std::size_t size) {
    TestAlloc::Note();
    return __libc_malloc(size);
}
void* calloc(std::size_t n, std::size_t size) {
    TestAlloc::Note();
    return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t size) {
    TestAlloc::Note();
    return __libc_realloc(p, size);
}
void* memalign(std::size_t align, std::size_t size) {
    TestAlloc::Note();
    return __libc_memalign(align, size);
}
void* aligned_alloc(std::size_t align, std::size_t size) {
    TestAlloc::Note();
    return __libc_memalign(align, size);
}
int posix_memalign(void** out, std::size_t align, std::size_t size) {
    TestAlloc::Note();
    void* p = __libc_memalign(align, size);
    if (!p) return 12;  // ENOMEM
    *out = p;
    return 0;
}
}

// GCC pairs these with the library's delete when inlining and warns of a
// mismatch that cannot happen: both sides are the C library's allocator.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t size) {
    TestAlloc::Note();
    if (void* p = __libc_malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void* operator new(std::size_t size, std::align_val_t align) {
    TestAlloc::Note();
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

#endif
