#pragma once
#include <memory>
#include <typeindex>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/render/VolumeComponent.h"

namespace Engine {

// A set of post-processing settings (its profile: one component per effect
// type) that blends into the volume stack by `weight`. Global volumes apply
// everywhere; higher priorities blend last.
// Its profile is built in code (Add<T>()); templates carry the volume's own settings.
class Volume : public Behaviour {
    ENGINE_COMPONENT(Volume, Behaviour)

public:
    bool isGlobal() const { return _global; }
    void SetIsGlobal(bool on) { _global = on; }
    float weight() const { return _weight; }
    void SetWeight(float w) { _weight = w < 0.0f ? 0.0f : (w > 1.0f ? 1.0f : w); }
    float priority() const { return _priority; }
    void SetPriority(float p) { _priority = p; }

    // Adds a component of type T (one per type: an existing one is returned).
    template <class T> T* Add() {
        if (T* existing = Get<T>()) return existing;
        auto c = std::make_unique<T>();
        T* raw = c.get();
        _components.push_back({std::type_index(typeid(T)), std::move(c)});
        return raw;
    }
    template <class T> T* Get() const {
        for (const auto& e : _components)
            if (e.type == std::type_index(typeid(T))) return static_cast<T*>(e.component.get());
        return nullptr;
    }
    template <class T> bool TryGet(T*& out) const { return (out = Get<T>()) != nullptr; }
    template <class T> void Remove() {
        std::erase_if(_components, [](const Entry& e) { return e.type == std::type_index(typeid(T)); });
    }

    struct Entry {
        std::type_index type;
        std::unique_ptr<VolumeComponent> component;
    };
    const std::vector<Entry>& components() const { return _components; }

    // Enabled volumes on active objects.
    static const std::vector<Volume*>& activeVolumes() { return Volumes(); }

protected:
    void OnEnable() override;
    void OnDisable() override;
    bool WantsUpdates() const override { return false; }

private:
    static void DeclareFields(FieldList<Volume>& f);
    static std::vector<Volume*>& Volumes();
    bool _global = true;
    float _weight = 1.0f;
    float _priority = 0.0f;
    std::vector<Entry> _components;
};

}  // namespace Engine
