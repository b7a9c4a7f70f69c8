#pragma once
#include <cstddef>

namespace Engine {

// Memory for routine frames. Frames are rounded up to 64-byte size classes and
// kept on one free list per class when their routine ends, so once a routine
// of a given size has run, starting it again takes a block from the list
// instead of the heap. Blocks are never handed back to the heap: the pool holds
// as many as were alive at the busiest moment. Frames over kMaxPooledSize bytes
// go straight to the heap. Main thread only, like the scheduler.
class RoutineFramePool {
public:
    static constexpr std::size_t kGranule = 64;
    static constexpr std::size_t kMaxPooledSize = 4096;

    static void* Allocate(std::size_t size);
    static void Release(void* block, std::size_t size) noexcept;
    // Blocks waiting on the free lists.
    static std::size_t freeBlocks();
};

}  // namespace Engine
