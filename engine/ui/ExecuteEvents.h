#pragma once
#include <cstddef>
#include <vector>

#include "engine/core/GameObject.h"

namespace Engine::UI {

// Finds the components that handle an event and calls them. Only enabled
// components on active objects take events.
class ExecuteEvents {
public:
    // The first component on `object` that implements H and can take events.
    template <class H> static H* GetHandler(const GameObject* object) {
        if (!object || !object->activeInHierarchy()) return nullptr;
        for (const auto& c : object->components())
            if (auto* h = dynamic_cast<H*>(c.get()); h && c->isActiveAndEnabled()) return h;
        return nullptr;
    }

    // The nearest object from `object` up through its ancestors with a handler of H.
    template <class H> static GameObject* GetEventHandler(GameObject* object) {
        for (GameObject* o = object; o; o = o->ParentObject())
            if (GetHandler<H>(o)) return o;
        return nullptr;
    }

    // Calls `f(handler)` on every handler of H on `target`; false when none.
    template <class H, class F> static bool Execute(GameObject* target, F&& f) {
        if (!target || !target->activeInHierarchy()) return false;
        // Collect first: a handler may add or remove components. An object
        // has few handlers, so they are gathered on the stack; every press
        // runs through here and must not touch the heap.
        constexpr std::size_t kInline = 8;
        H* inlineHandlers[kInline];
        std::size_t count = 0;
        std::vector<H*> more;
        for (const auto& c : target->components()) {
            auto* h = dynamic_cast<H*>(c.get());
            if (!h || !c->isActiveAndEnabled()) continue;
            if (count < kInline) {
                inlineHandlers[count++] = h;
            } else {
                more.push_back(h);
            }
        }
        for (std::size_t i = 0; i < count; ++i) f(*inlineHandlers[i]);
        for (H* h : more) f(*h);
        return count > 0;
    }

    // Executes on the nearest object with a handler of H and returns it (or null).
    template <class H, class F> static GameObject* ExecuteHierarchy(GameObject* object, F&& f) {
        GameObject* target = GetEventHandler<H>(object);
        if (target) Execute<H>(target, f);
        return target;
    }
};

}  // namespace Engine::UI
