#pragma once
// Replaces the program's heap entry points so that a test or a benchmark can
// count allocations: malloc, calloc, realloc, the aligned ones and operator
// new, whoever calls them (shared libraries such as Bullet, libsndfile and
// Mesa call malloc directly). Include in exactly one source file of a
// program, and define there
//
//   void AllocatorReplacement::Note(void* caller);
//
// which runs for every allocation with the return address of the call (null
// when it is not known). Without AddressSanitizer the C library's entry
// points are replaced in the program itself, which the dynamic linker
// prefers over the C library's for every caller, and every replacement
// forwards to the C library's own allocator, so free() stays the C
// library's. Under AddressSanitizer its allocator serves every call and
// reports each to the hooks installed here.
//
// InDriver(caller) tells the GL driver's allocations (Mesa's, made in its
// own calls) from the program's.
#include <link.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <new>

namespace AllocatorReplacement {
void Note(void* caller);

// The address ranges of the GL driver's code: Mesa's libraries and the LLVM
// it compiles shaders with. Read when classifying starts, once the driver is
// loaded; a lookup is a scan of a few ranges (dladdr searches symbol tables,
// far too slow for LLVM's).
struct CodeRange {
    std::uintptr_t begin, end;
};
inline CodeRange driverRanges[64];
inline int driverRangeCount = 0;
inline bool IsDriverLibrary(const char* name) {
    return std::strstr(name, "/dri/") || std::strstr(name, "libLLVM") || std::strstr(name, "libglapi") ||
           std::strstr(name, "libGLX") || std::strstr(name, "libEGL") || std::strstr(name, "libgallium");
}
inline void ReadDriverRanges() {
    driverRangeCount = 0;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*) {
            if (!info->dlpi_name || !IsDriverLibrary(info->dlpi_name)) return 0;
            for (int i = 0; i < info->dlpi_phnum && driverRangeCount < 64; ++i) {
                const auto& h = info->dlpi_phdr[i];
                if (h.p_type != PT_LOAD) continue;
                const std::uintptr_t begin = info->dlpi_addr + h.p_vaddr;
                driverRanges[driverRangeCount++] = {begin, begin + h.p_memsz};
            }
            return 0;
        },
        nullptr);
}
inline bool InDriver(void* address) {
    const auto a = reinterpret_cast<std::uintptr_t>(address);
    for (int i = 0; i < driverRangeCount; ++i)
        if (a >= driverRanges[i].begin && a < driverRanges[i].end) return true;
    return false;
}
}  // namespace AllocatorReplacement

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ALLOCATOR_REPLACEMENT_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ALLOCATOR_REPLACEMENT_ASAN 1
#endif

#ifdef ALLOCATOR_REPLACEMENT_ASAN
// The sanitizer runtime's own entry point (declared here: its header is not
// installed with every compiler).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                                         void (*free_hook)(const volatile void*));

namespace AllocatorReplacement {
inline void MallocHook(const volatile void*, std::size_t) { Note(nullptr); }
inline void FreeHook(const volatile void*) {}
inline const int kHooked = __sanitizer_install_malloc_and_free_hooks(&MallocHook, &FreeHook);
}  // namespace AllocatorReplacement

#else

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);

void* malloc(std::size_t size) {
    AllocatorReplacement::Note(__builtin_return_address(0));
    return __libc_malloc(size);
}
void* calloc(std::size_t n, std::size_t size) {
    AllocatorReplacement::Note(__builtin_return_address(0));
    return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t size) {
    AllocatorReplacement::Note(__builtin_return_address(0));
    return __libc_realloc(p, size);
}
void* memalign(std::size_t align, std::size_t size) {
    AllocatorReplacement::Note(__builtin_return_address(0));
    return __libc_memalign(align, size);
}
void* aligned_alloc(std::size_t align, std::size_t size) {
    AllocatorReplacement::Note(__builtin_return_address(0));
    return __libc_memalign(align, size);
}
int posix_memalign(void** out, std::size_t align, std::size_t size) {
    AllocatorReplacement::Note(__builtin_return_address(0));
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

namespace AllocatorReplacement {
[[gnu::always_inline]] inline void* New(std::size_t size, void* caller) {
    Note(caller);
    if (void* p = __libc_malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
[[gnu::always_inline]] inline void* NewAligned(std::size_t size, std::align_val_t align, void* caller) {
    Note(caller);
    if (void* p = __libc_memalign(static_cast<std::size_t>(align), size ? size : 1)) return p;
    throw std::bad_alloc();
}
}  // namespace AllocatorReplacement

void* operator new(std::size_t size) { return AllocatorReplacement::New(size, __builtin_return_address(0)); }
void* operator new[](std::size_t size) { return AllocatorReplacement::New(size, __builtin_return_address(0)); }
void* operator new(std::size_t size, std::align_val_t align) {
    return AllocatorReplacement::NewAligned(size, align, __builtin_return_address(0));
}
void* operator new[](std::size_t size, std::align_val_t align) {
    return AllocatorReplacement::NewAligned(size, align, __builtin_return_address(0));
}
void operator delete(void* p) noexcept { __libc_free(p); }
void operator delete[](void* p) noexcept { __libc_free(p); }
void operator delete(void* p, std::size_t) noexcept { __libc_free(p); }
void operator delete[](void* p, std::size_t) noexcept { __libc_free(p); }
void operator delete(void* p, std::align_val_t) noexcept { __libc_free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { __libc_free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { __libc_free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { __libc_free(p); }

#endif
