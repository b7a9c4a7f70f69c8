#pragma once
#include <cstdint>

namespace Engine {

// Names a routine started with Routines::Start: a scheduler slot and the
// generation the slot had when the routine started. Once the routine has ended
// or been stopped the slot's generation moves on, so every copy reads as
// finished from then on, even after the slot has been reused. A default handle
// is finished.
struct RoutineHandle {
    std::uint32_t slot = 0;
    std::uint32_t generation = 0;  // 0 is never a live generation

    bool IsRunning() const;
    bool IsFinished() const { return !IsRunning(); }
    bool operator==(const RoutineHandle&) const = default;
};

}  // namespace Engine
