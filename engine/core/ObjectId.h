#pragma once
#include <cstdint>

namespace Engine {

// Identity of a live engine object: a slot in the object table plus the slot's
// generation when the object was made. Once the object is deleted the slot's
// generation moves on, so every copy of the id reads as dead from then on,
// without anyone having to be told. Cheap to copy, never dangles.
struct ObjectId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;  // 0 is never a live generation: a default id is dead

    bool operator==(const ObjectId&) const = default;
};

}  // namespace Engine
