#pragma once
#include "engine/render/VolumeStack.h"

namespace Engine {

// Home of the stack the renderer blends every frame.
class VolumeManager {
public:
    static VolumeStack& stack();
    // Blends the stack now (the renderer does this before each frame's cameras).
    static void Update() { stack().Update(); }
};

}  // namespace Engine
