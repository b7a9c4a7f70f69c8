#include "engine/reflect/TypeRegistry.h"

#include <map>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "engine/core/RectTransform.h"

namespace Engine {

namespace {

struct Tables {
    std::map<std::string, const TypeInfo*, std::less<>> byName;
    std::unordered_map<std::type_index, const TypeInfo*> byType;
};

Tables& GetTables() {
    static Tables tables;
    return tables;
}

}  // namespace

void TypeRegistry::Add(const TypeInfo& info) {
    for (const TypeInfo* t = &info; t; t = t->base()) {
        Tables& tables = GetTables();
        auto it = tables.byName.find(t->name());
        if (it != tables.byName.end()) {
            if (it->second != t)
                throw std::invalid_argument("component type name '" + t->name() + "' is registered twice");
            continue;
        }
        tables.byName.emplace(t->name(), t);
        tables.byType.emplace(t->type(), t);
    }
}

const TypeInfo* TypeRegistry::Find(std::string_view name) {
    const Tables& tables = GetTables();
    auto it = tables.byName.find(name);
    return it == tables.byName.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Find(std::type_index type) {
    const Tables& tables = GetTables();
    auto it = tables.byType.find(type);
    return it == tables.byType.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::TypeOf(const Component* component) {
    if (!component) return nullptr;
    const std::type_index actual = typeid(*component);
    // A subclass without its own declaration would report its base's; that
    // must not pass for the real type.
    if (const TypeInfo* t = component->GetTypeInfo(); t && t->type() == actual) return t;
    return Find(actual);
}

void RegisterEngineTypes() {
    // The transforms' values are part of the template format itself; they are
    // registered so that references can name them.
    TypeRegistry::Add(TypeAccess::Info<Transform, void>("Transform"));
    TypeRegistry::Add(TypeAccess::Info<RectTransform, Transform>("RectTransform"));
}

}  // namespace Engine
