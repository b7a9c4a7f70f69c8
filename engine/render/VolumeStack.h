#pragma once
#include <functional>
#include <memory>
#include <typeindex>
#include <vector>

#include "engine/render/VolumeComponent.h"

namespace Engine {

// The blended settings of every effect type: for each type one component
// holding the defaults with the active volumes' overridden parameters
// blended in. Effects read their settings here.
class VolumeStack {
public:
    // The blended component of type T, made (with T's defaults, and blended at
    // once) on first request.
    template <class T> T* GetComponent() {
        const std::type_index type(typeid(T));
        for (Entry& e : _entries)
            if (e.type == type) return static_cast<T*>(e.blended.get());
        _entries.push_back(Entry{type, std::make_unique<T>(), std::make_unique<T>()});
        Entry& e = _entries.back();
        Blend(e);
        return static_cast<T*>(e.blended.get());
    }

    // Recomputes every component from the active volumes (once a frame, before drawing).
    void Update();

private:
    struct Entry {
        std::type_index type;
        std::unique_ptr<VolumeComponent> defaults;
        std::unique_ptr<VolumeComponent> blended;
    };
    static void Blend(Entry& e);
    std::vector<Entry> _entries;
};

}  // namespace Engine
