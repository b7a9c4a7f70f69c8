#pragma once

namespace Engine {

// Teaches the resource store to load audio clips (.ogg, .wav) by path.
class AudioAssets {
public:
    static void RegisterLoaders();
};

}  // namespace Engine
