#pragma once
#include <functional>

#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector4.h"

namespace Engine {
class Sprite;
class Texture2D;
}  // namespace Engine

namespace Engine::UI {

// What interface graphics need to know about a sprite. Sprites belong to the
// renderer; it registers a provider that reads these from its sprites, so the
// interface compiles and runs without it (tests register their own).
struct SpriteMetrics {
    Vector2 size;                      // pixels of the sprite's rectangle
    Vector4 border;                    // slicing border in pixels: left, bottom, right, top
    Rect uv{0.0f, 0.0f, 1.0f, 1.0f};   // the sprite's rectangle in texture coordinates
    float pixelsPerUnit = 100.0f;
    const Texture2D* texture = nullptr;

    // Metrics of `sprite` from the registered provider; a null sprite, or no
    // provider, gives default metrics (zero size, full texture).
    static SpriteMetrics Of(const Sprite* sprite);
    static void SetProvider(std::function<SpriteMetrics(const Sprite&)> provider);
    static bool hasProvider();
};

}  // namespace Engine::UI
