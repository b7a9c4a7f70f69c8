#include "engine/routine/RoutineFramePool.h"

#include <array>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define VORNIK_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define VORNIK_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define VORNIK_POISON(p, n) ((void)(p), (void)(n))
#define VORNIK_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace Engine {

namespace {

constexpr std::size_t kClasses = RoutineFramePool::kMaxPooledSize / RoutineFramePool::kGranule;

struct Link {
    void* next;
};

struct Lists {
    std::array<void*, kClasses> heads{};
    std::size_t count = 0;
};

Lists& lists() {
    static Lists l;
    return l;
}

std::size_t ClassOf(std::size_t size) { return (size + RoutineFramePool::kGranule - 1) / RoutineFramePool::kGranule - 1; }
std::size_t BlockSize(std::size_t sizeClass) { return (sizeClass + 1) * RoutineFramePool::kGranule; }

// The link of a free block sits in its last bytes: the first bytes of a frame
// are its resume and destroy entry points, which must stay poisoned.
Link* LinkOf(void* block, std::size_t blockSize) {
    return reinterpret_cast<Link*>(static_cast<char*>(block) + blockSize - sizeof(Link));
}

}  // namespace

void* RoutineFramePool::Allocate(std::size_t size) {
    if (size == 0) size = 1;
    if (size > kMaxPooledSize) return ::operator new(size);
    const std::size_t c = ClassOf(size);
    const std::size_t blockSize = BlockSize(c);
    Lists& l = lists();
    if (void* b = l.heads[c]) {
        VORNIK_UNPOISON(b, blockSize);
        l.heads[c] = LinkOf(b, blockSize)->next;
        --l.count;
        return b;
    }
    return ::operator new(blockSize);
}

void RoutineFramePool::Release(void* block, std::size_t size) noexcept {
    if (!block) return;
    if (size == 0) size = 1;
    if (size > kMaxPooledSize) {
        ::operator delete(block);
        return;
    }
    const std::size_t c = ClassOf(size);
    const std::size_t blockSize = BlockSize(c);
    Lists& l = lists();
    LinkOf(block, blockSize)->next = l.heads[c];
    l.heads[c] = block;
    ++l.count;
    // A freed block stays poisoned, so that a frame used after its routine
    // ended is still caught by the address sanitizer; only the link stays
    // readable, for the leak checker to follow the list.
    VORNIK_POISON(block, blockSize - sizeof(Link));
}

std::size_t RoutineFramePool::freeBlocks() { return lists().count; }

}  // namespace Engine
