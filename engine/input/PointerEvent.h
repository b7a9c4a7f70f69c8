#pragma once
#include "engine/math/Vector2.h"

namespace Engine {

enum class PointerPhase { Down, Up, Move };

// One pointer change in screen pixels, origin at the lower-left corner (y up),
// as the interface's coordinates are. Pointer 0 is the mouse or the first touch.
struct PointerEvent {
    int pointerId = 0;
    PointerPhase phase = PointerPhase::Move;
    Vector2 position;
};

}  // namespace Engine
