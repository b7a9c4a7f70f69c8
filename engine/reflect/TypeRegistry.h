#pragma once
#include <string>
#include <string_view>
#include <typeindex>

#include "engine/reflect/TypeInfo.h"

namespace Engine {

// Component types by name, for content files. Nothing registers itself from a
// static initialiser (those vanish from a static library when nothing refers
// to their object file): the engine calls RegisterEngineTypes() and each
// module calls its own registration function at start-up.
//
// Types are keyed by their namespace-qualified name ("Vornik::MainStatePlaying"),
// so two modules may each have a class of the same short name. Content may name
// a type either way: a short name finds the one type that has it, and is an
// error once two registered types share it.
class TypeRegistry {
public:
    // Registers T and its declared bases.
    template <class T> static void Register() { Add(T::StaticTypeInfo()); }
    // Throws std::invalid_argument when another type already has the qualified name.
    static void Add(const TypeInfo& info);

    // By qualified name, or by short name when exactly one type has it; null
    // otherwise (see Resolve for the reason).
    static const TypeInfo* Find(std::string_view name);
    static const TypeInfo* Find(std::type_index type);
    // As Find, with the reason on failure: "unknown component type 'X'" or
    // "component type name 'X' is ambiguous (A, B): name it with its namespace".
    static const TypeInfo* Resolve(std::string_view name, std::string* error);
    // The description of `component`'s own (most derived) type, or null when
    // that type declares none.
    static const TypeInfo* TypeOf(const Component* component);
    // The name content files should use for `info`: the short name while it is
    // unambiguous in this program, else the qualified one.
    static const std::string& ContentName(const TypeInfo& info);
    // Whether `name` ("Kawara" or "Vornik::Kawara") names `info`.
    static bool Names(const TypeInfo& info, std::string_view name);
};

// Registers the engine's own component types (Transform, RectTransform).
void RegisterEngineTypes();

}  // namespace Engine
