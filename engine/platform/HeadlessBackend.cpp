/*
 * Refuses a fixed time step that is NaN, zero, negative or above one second when the backend is
 * constructed.
 */
#include "engine/platform/HeadlessBackend.h"

#include <stdexcept>

namespace Engine {

HeadlessBackend::HeadlessBackend(float fixedDelta) : _fixedDelta(fixedDelta) {
    if (!(fixedDelta > 0.0f) || fixedDelta > 1.0f)
        throw std::invalid_argument("The fixed time step must be above 0 and at most 1 second");
}

}  // namespace Engine
