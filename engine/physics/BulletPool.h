#pragma once

namespace Engine {

// Bullet's memory, kept in free lists by size class for the whole run. Bullet
// allocates for every body, shape and broadphase proxy that enters the
// simulation and frees them when they leave; tiles and their halves enter and
// leave all through play, so without reuse every such change would reach the
// C library's allocator. A block of each size is obtained once and reused
// from then on; memory is never handed back (the simulation's peak is small).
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
