#pragma once
#include <string>
#include <string_view>

#include "engine/math/Vector2.h"

namespace Engine {

// Clicks an interface element named the way a script names it: a component
// type and one of its declared reference fields, "TitlePanel._startButton".
// The press and release go through the ordinary input queue at the element's
// screen position, so whatever would stop a finger (input locks, a panel on
// top, an inactive button) stops the click too.
class ReplayClick {
public:
    // The screen point of the element that the first live component of the
    // named type refers to in that field. Throws std::invalid_argument saying
    // what is missing: the form of the target, a live component of the type,
    // the field, or the element it should refer to.
    static Vector2 ScreenPointOf(std::string_view target);
    // Queues a pointer press and release at ScreenPointOf(target).
    static void Queue(std::string_view target);
};

}  // namespace Engine
