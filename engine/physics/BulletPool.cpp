#include "engine/physics/BulletPool.h"

#include <LinearMath/btAlignedAllocator.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>

namespace Engine {

namespace {

// Each block starts with a header of one alignment unit that names its class,
// so a free finds its list without being told the size.
constexpr std::size_t kUnit = 16;
constexpr int kClasses = 13;         // 32 bytes .. 128 KiB of payload, powers of two
constexpr std::uint32_t kDirect = 0xFFFFu;
constexpr std::size_t kSlabBytes = std::size_t{64} << 10;  // the most one refill asks for

struct Header {
    std::uint32_t sizeClass;
    std::uint32_t offset;  // from the C library's block to the header (aligned large blocks)
};
static_assert(sizeof(Header) <= kUnit);

struct FreeBlock {
    FreeBlock* next;
};

struct Pool {
    std::mutex lock;
    std::array<FreeBlock*, kClasses> lists{};
    std::array<std::size_t, kClasses> made{};  // blocks of each class obtained so far
    std::atomic<long> systemAllocations{0};
};

Pool& ThePool() {
    // Never destroyed: Bullet objects held by statics may be freed at exit.
    static Pool* pool = new Pool();
    return *pool;
}

std::size_t ClassSize(int sizeClass) { return std::size_t{32} << sizeClass; }

int ClassFor(std::size_t size) {
    for (int c = 0; c < kClasses; ++c)
        if (size <= ClassSize(c)) return c;
    return -1;
}

// An empty list gets as many blocks as its class has made so far, in one
// request (up to kSlabBytes): a simulation that grows to a new peak reaches
// the C library a few times in a run rather than once per new body, and
// its blocks lie together. Returns one of them; the rest go on the list.
void* Refill(Pool& pool, int sizeClass) {
    const std::size_t stride = kUnit + ClassSize(sizeClass);
    std::size_t count = 1;
    {
        std::lock_guard<std::mutex> guard(pool.lock);
        std::size_t& made = pool.made[static_cast<std::size_t>(sizeClass)];
        count = std::clamp<std::size_t>(made, 1, std::max<std::size_t>(1, kSlabBytes / stride));
        made += count;
    }
    // malloc's blocks are aligned to 16 on the platforms we build for.
    auto* raw = static_cast<unsigned char*>(std::malloc(stride * count));
    if (!raw) return nullptr;
    pool.systemAllocations.fetch_add(1, std::memory_order_relaxed);
    for (std::size_t i = 0; i < count; ++i) {
        auto* header = reinterpret_cast<Header*>(raw + i * stride);
        header->sizeClass = static_cast<std::uint32_t>(sizeClass);
        header->offset = 0;
    }
    if (count > 1) {
        std::lock_guard<std::mutex> guard(pool.lock);
        for (std::size_t i = 1; i < count; ++i) {
            auto* block = reinterpret_cast<FreeBlock*>(raw + i * stride + kUnit);
            block->next = pool.lists[static_cast<std::size_t>(sizeClass)];
            pool.lists[static_cast<std::size_t>(sizeClass)] = block;
        }
    }
    return raw + kUnit;
}

// Every class up to kPrimedBytes gets kPrimedBlocks blocks at installation:
// Bullet's arrays double as a simulation grows, and each doubling past the
// last peak wants a block of a class it never used. Primed, the first busy
// frames of play (a bonus breaking a whole stack) find them on the lists.
constexpr std::size_t kPrimedBytes = 16u << 10;
constexpr std::size_t kPrimedBlocks = 4;

void Prime(Pool& pool) {
    for (int c = 0; c < kClasses && ClassSize(c) <= kPrimedBytes; ++c) {
        const std::size_t stride = kUnit + ClassSize(c);
        auto* raw = static_cast<unsigned char*>(std::malloc(stride * kPrimedBlocks));
        if (!raw) return;
        pool.systemAllocations.fetch_add(1, std::memory_order_relaxed);
        std::lock_guard<std::mutex> guard(pool.lock);
        pool.made[static_cast<std::size_t>(c)] += kPrimedBlocks;
        for (std::size_t i = 0; i < kPrimedBlocks; ++i) {
            auto* header = reinterpret_cast<Header*>(raw + i * stride);
            header->sizeClass = static_cast<std::uint32_t>(c);
            header->offset = 0;
            auto* block = reinterpret_cast<FreeBlock*>(raw + i * stride + kUnit);
            block->next = pool.lists[static_cast<std::size_t>(c)];
            pool.lists[static_cast<std::size_t>(c)] = block;
        }
    }
}

void* Allocate(std::size_t size, int alignment) {
    Pool& pool = ThePool();
    const std::size_t align = alignment > 0 ? static_cast<std::size_t>(alignment) : kUnit;
    const int sizeClass = align <= kUnit ? ClassFor(size) : -1;
    if (sizeClass >= 0) {
        {
            std::lock_guard<std::mutex> guard(pool.lock);
            if (FreeBlock* block = pool.lists[static_cast<std::size_t>(sizeClass)]) {
                pool.lists[static_cast<std::size_t>(sizeClass)] = block->next;
                return block;
            }
        }
        return Refill(pool, sizeClass);
    }
    // Large or over-aligned: straight from the C library, with room to align.
    const std::size_t extra = align > kUnit ? align : 0;
    auto* raw = static_cast<unsigned char*>(std::malloc(kUnit + extra + size));
    if (!raw) return nullptr;
    pool.systemAllocations.fetch_add(1, std::memory_order_relaxed);
    unsigned char* user = raw + kUnit;
    if (extra) {
        const auto address = reinterpret_cast<std::uintptr_t>(user);
        user += (align - address % align) % align;
    }
    auto* header = reinterpret_cast<Header*>(user - kUnit);
    header->sizeClass = kDirect;
    header->offset = static_cast<std::uint32_t>(reinterpret_cast<unsigned char*>(header) - raw);
    return user;
}

void Free(void* memory) {
    if (!memory) return;
    auto* user = static_cast<unsigned char*>(memory);
    auto* header = reinterpret_cast<Header*>(user - kUnit);
    if (header->sizeClass == kDirect) {
        std::free(reinterpret_cast<unsigned char*>(header) - header->offset);
        return;
    }
    Pool& pool = ThePool();
    auto* block = reinterpret_cast<FreeBlock*>(user);
    std::lock_guard<std::mutex> guard(pool.lock);
    block->next = pool.lists[header->sizeClass];
    pool.lists[header->sizeClass] = block;
}

}  // namespace

void BulletPool::Install() {
    static const bool installed = [] {
        Prime(ThePool());
        btAlignedAllocSetCustomAligned(&Allocate, &Free);
        return true;
    }();
    (void)installed;
}

long BulletPool::systemAllocations() { return ThePool().systemAllocations.load(std::memory_order_relaxed); }

}  // namespace Engine
