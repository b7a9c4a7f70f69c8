#pragma once
#include "engine/math/Rect.h"

namespace Engine {

// Size of the drawable area in pixels and the part of it that is safe from
// notches and bars. Set by the platform backend; headless runs use a phone's
// portrait size.
class Screen {
public:
    static int width() { return _width; }
    static int height() { return _height; }
    static Rect safeArea() { return _hasSafeArea ? _safeArea : Rect(0.0f, 0.0f, float(_width), float(_height)); }
    static void SetResolution(int width, int height);
    static void SetSafeArea(const Rect& area);
    static void ClearSafeArea() { _hasSafeArea = false; }
    static void Reset();

private:
    static inline int _width = 540, _height = 1170;
    static inline bool _hasSafeArea = false;
    static inline Rect _safeArea{};
};

}  // namespace Engine
