/*
 * Keeps one shared screen size and an optional safe area, which covers the whole screen until one
 * is set.
 */
#include "engine/platform/Screen.h"

#include <stdexcept>

namespace Engine {

void Screen::SetResolution(int width, int height) {
    if (width <= 0 || height <= 0) throw std::invalid_argument("Screen size must be positive");
    _width = width;
    _height = height;
}

void Screen::SetSafeArea(const Rect& area) {
    _safeArea = area;
    _hasSafeArea = true;
}

void Screen::Reset() {
    _width = 540;
    _height = 1170;
    // The old rectangle may stay stored, as safeArea() ignores it now.
    _hasSafeArea = false;
}

}  // namespace Engine
