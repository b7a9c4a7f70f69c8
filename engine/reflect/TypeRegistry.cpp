#include "engine/reflect/TypeRegistry.h"

#include <map>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/RectTransform.h"

namespace Engine {

namespace {

struct Tables {
    std::map<std::string, const TypeInfo*, std::less<>> byQualifiedName;
    std::map<std::string, std::vector<const TypeInfo*>, std::less<>> byShortName;
    std::unordered_map<std::type_index, const TypeInfo*> byType;
};

Tables& GetTables() {
    static Tables tables;
    return tables;
}

}  // namespace

void TypeRegistry::Add(const TypeInfo& info) {
    Tables& tables = GetTables();
    for (const TypeInfo* t = &info; t; t = t->base()) {
        auto it = tables.byQualifiedName.find(t->qualifiedName());
        if (it != tables.byQualifiedName.end()) {
            if (it->second != t)
                throw std::invalid_argument("component type name '" + t->qualifiedName() + "' is registered twice");
            continue;
        }
        tables.byQualifiedName.emplace(t->qualifiedName(), t);
        tables.byShortName[t->name()].push_back(t);
        tables.byType.emplace(t->type(), t);
    }
}

const TypeInfo* TypeRegistry::Resolve(std::string_view name, std::string* error) {
    const Tables& tables = GetTables();
    if (auto it = tables.byQualifiedName.find(name); it != tables.byQualifiedName.end()) return it->second;
    if (auto it = tables.byShortName.find(name); it != tables.byShortName.end()) {
        if (it->second.size() == 1) return it->second.front();
        if (error) {
            std::string candidates;
            for (const TypeInfo* t : it->second) candidates += (candidates.empty() ? "" : ", ") + t->qualifiedName();
            *error = "component type name '" + std::string(name) + "' is ambiguous (" + candidates +
                     "): name it with its namespace";
        }
        return nullptr;
    }
    if (error) *error = "unknown component type '" + std::string(name) + "'";
    return nullptr;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) { return Resolve(name, nullptr); }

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

const std::string& TypeRegistry::ContentName(const TypeInfo& info) {
    const Tables& tables = GetTables();
    auto it = tables.byShortName.find(info.name());
    const bool unique = it == tables.byShortName.end() || it->second.size() <= 1;
    return unique ? info.name() : info.qualifiedName();
}

bool TypeRegistry::Names(const TypeInfo& info, std::string_view name) {
    return name == info.qualifiedName() || name == info.name();
}

void RegisterEngineTypes() {
    // The transforms' values are part of the template format itself; they are
    // registered so that references can name them.
    TypeRegistry::Add(TypeAccess::Info<Transform, void>("Transform"));
    TypeRegistry::Add(TypeAccess::Info<RectTransform, Transform>("RectTransform"));
}

}  // namespace Engine
