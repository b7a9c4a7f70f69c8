#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/ObjectId.h"

namespace Engine {

class Object;

// The table behind ObjectId: one slot per live object, reused after deletion
// with a new generation. Lookups are an index and a compare, so references,
// tween links and routine owners can check liveness every frame.
class ObjectTable {
public:
    static ObjectId Register(Object* object);
    static void Unregister(ObjectId id);
    // The object behind a live id, or nullptr once it has been deleted.
    static Object* Resolve(ObjectId id) {
        auto& t = Get();
        if (id.index >= t._slots.size()) return nullptr;
        const Slot& s = t._slots[id.index];
        return s.generation == id.generation ? s.object : nullptr;
    }
    static bool IsAlive(ObjectId id) { return Resolve(id) != nullptr; }
    static std::size_t LiveCount() { return Get()._live; }

private:
    struct Slot {
        Object* object = nullptr;
        std::uint32_t generation = 1;
    };
    // Inline so that every liveness check (references, tween links, routine
    // hosts) is a load and a compare, not a call.
    static ObjectTable& Get() { return _table; }
    static ObjectTable _table;
    std::vector<Slot> _slots;
    std::vector<std::uint32_t> _free;
    std::size_t _live = 0;
};

}  // namespace Engine
