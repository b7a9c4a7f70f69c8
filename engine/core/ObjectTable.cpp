/*
 * Hands out slots for live objects and recycles freed ones. The generation moves on at release, so
 * old ids die at once, not when the slot is reused.
 */
#include "engine/core/ObjectTable.h"

namespace Engine {

ObjectTable ObjectTable::_table;

ObjectId ObjectTable::Register(Object* object) {
    auto& t = Get();
    std::uint32_t index;
    if (!t._free.empty()) {
        index = t._free.back();
        t._free.pop_back();
    } else {
        index = static_cast<std::uint32_t>(t._slots.size());
        t._slots.emplace_back();
    }
    t._slots[index].object = object;
    ++t._live;
    return ObjectId{index, t._slots[index].generation};
}

void ObjectTable::Unregister(ObjectId id) {
    auto& t = Get();
    if (id.index >= t._slots.size()) return;
    Slot& s = t._slots[id.index];
    // A stale id, such as {3, 1} after slot 3 moved to generation 2, must not free the slot's new
    // occupant.
    if (s.generation != id.generation) return;
    s.object = nullptr;
    // Skip 0 on wrap-around: a default-constructed id must never come alive.
    if (++s.generation == 0) s.generation = 1;
    t._free.push_back(id.index);
    --t._live;
}

}  // namespace Engine
