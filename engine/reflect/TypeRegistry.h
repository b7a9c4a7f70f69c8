#pragma once
#include <string_view>
#include <typeindex>

#include "engine/reflect/TypeInfo.h"

namespace Engine {

// Component types by name, for content files. Nothing registers itself from a
// static initialiser (those vanish from a static library when nothing refers
// to their object file): the engine calls RegisterEngineTypes() and each game
// module calls its own registration function at start-up.
class TypeRegistry {
public:
    // Registers T and its declared bases.
    template <class T> static void Register() { Add(T::StaticTypeInfo()); }
    // Throws std::invalid_argument when another type already has the name.
    static void Add(const TypeInfo& info);

    static const TypeInfo* Find(std::string_view name);
    static const TypeInfo* Find(std::type_index type);
    // The description of `component`'s own (most derived) type, or null when
    // that type declares none.
    static const TypeInfo* TypeOf(const Component* component);
};

// Registers the engine's own component types (Transform, RectTransform).
void RegisterEngineTypes();

}  // namespace Engine
