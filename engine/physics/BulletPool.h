#pragma once

namespace Engine {

// Bullet's memory, kept in free lists by size class for the whole run. Bullet
// allocates for every body, shape and broadphase proxy that enters the
// simulation and frees them when they leave; tiles and their halves enter and
// leave all through play, so without reuse every such change would reach the
// C library's allocator. Blocks are obtained once and reused from then on;
// an empty list is refilled with as many blocks as its class already has (in
// one request of at most 64 KiB), so a growing simulation reaches the C
// library a few times a run. Installing gives every class up to 16 KiB four
// blocks ahead (the arrays Bullet doubles past a peak in a busy frame find
// one). Memory is never handed back (the simulation's peak is small).
// Blocks above the largest class go to the C library directly.
class BulletPool {
public:
    // Routes Bullet's allocations through the pool; later calls do nothing.
    // Must run before the first Bullet object is made (the physics classes
    // call it first thing): a block Bullet allocated itself must not come back
    // to the pool.
    static void Install();
    // Blocks obtained from the C library so far (pool refills and large blocks).
    static long systemAllocations();
};

}  // namespace Engine
