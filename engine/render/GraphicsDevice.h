#pragma once
#include <cstdint>

namespace Engine {

// Whether a GL context is current, and which one. GPU copies of meshes,
// textures and shaders remember the epoch they were made in: a resource whose
// epoch is stale (the context went away, or another one replaced it) uploads
// itself again and never deletes names that belong to a dead context.
class GraphicsDevice {
public:
    // True while a GL 3.3 context made by the platform backend is current.
    static bool available() { return _available; }
    // Changes whenever a context is created; 0 means "never uploaded".
    static std::uint64_t epoch() { return _epoch; }

    // Called by whoever owns the context, right after making it current.
    static void OnContextCreated();
    // Called before the context is destroyed: the renderer frees what it owns
    // while the context is still current.
    static void OnContextDestroying();

    // Blocks until the GPU has finished every queued command (benchmarks).
    static void Finish();
    // Text of the driver ("4.5 (Core Profile) Mesa ..., llvmpipe"), empty headless.
    static const char* description();

private:
    static inline bool _available = false;
    static inline std::uint64_t _epoch = 0;
};

}  // namespace Engine
