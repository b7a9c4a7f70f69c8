#pragma once

namespace Engine {

// Teaches the resource store to load fonts (.ttf, .otf, .ttc) by path.
class TextAssets {
public:
    static void RegisterLoaders();
};

}  // namespace Engine
