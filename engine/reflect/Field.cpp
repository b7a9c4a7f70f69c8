/*
 * Finds the component a JSON reference means and writes such references back, and builds the JSON
 * pointers that messages use to name a place. Reading asks ResolveObject for the scene object and
 * then picks among its components; writing starts from ObjectRef and adds a type and an index.
 * Both directions must count components by the same rule, or a written reference would read back
 * as another component. The base contexts refuse objects and assets when reading and write them as
 * null.
 */
#include "engine/reflect/Field.h"

#include <fmt/format.h>

#include <stdexcept>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/reflect/Json.h"
#include "engine/reflect/TypeRegistry.h"

namespace Engine {

std::string EscapePointerSegment(std::string_view segment) {
    std::string out;
    out.reserve(segment.size());
    for (char c : segment) {
        // One pass over the input, so the '~' of an added "~1" is not escaped again: "a/b~c"
        // becomes "a~1b~0c".
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

std::string JoinPointer(const std::vector<std::string>& segments) {
    std::string out;
    // Every segment gets a leading slash: "items" and "2" give "/items/2", and no segments give
    // the empty string.
    for (const auto& s : segments) {
        out += '/';
        out += EscapePointerSegment(s);
    }
    return out;
}

std::string ReadContext::pointer() const { return JoinPointer(_pointer); }

void ReadContext::Fail(const std::string& message) {
    Raise(message);
    throw std::invalid_argument(message);  // for a Raise that forgot to throw
}

GameObject* ReadContext::ResolveObject(const Json&) { Fail("references to scene objects are not supported here"); }

std::shared_ptr<void> ReadContext::LoadAsset(std::type_index, const std::string&) {
    Fail("asset references are not supported here");
}

Component* ReadContext::ResolveComponent(const Json& value, bool (*accepts)(const Component*),
                                         std::string_view fieldType) {
    // Stays null when the reference names no type; the loop then lets the field's own type choose
    // through accepts.
    const TypeInfo* named = nullptr;
    std::string typeName;
    if (auto it = value.find("component"); it != value.end()) {
        if (!it->is_string()) Fail("\"component\" must be a component type name");
        typeName = it->get<std::string>();
        std::string unresolved;
        named = TypeRegistry::Resolve(typeName, &unresolved);
        if (!named) Fail(unresolved);
    }
    std::int64_t index = 0;
    if (auto it = value.find("index"); it != value.end()) {
        if (!it->is_number_integer() || it->get<std::int64_t>() < 0) Fail("\"index\" must be a whole number from 0");
        index = it->get<std::int64_t>();
    }
    // A null result is not checked below, so an override must fail rather than return null.
    GameObject* object = ResolveObject(value);
    std::int64_t seen = 0;
    for (const auto& c : object->components()) {
        if (named) {
            const TypeInfo* t = TypeRegistry::TypeOf(c.get());
            // IsA also matches types derived from the named one, so these count towards the index
            // too.
            if (!t || !t->IsA(named)) continue;
        } else if (!accepts(c.get())) {
            continue;
        }
        // Skips matches until the wanted one: with index 1 the first match sees 0 and is passed
        // over, the second sees 1 and is taken.
        if (seen++ != index) continue;
        // A named type can exist on the object and still not fit the field.
        if (!accepts(c.get())) Fail(fmt::format("component {} does not fit a field of type {}", typeName, fieldType));
        return c.get();
    }
    const std::string target = value.contains("ref") ? value["ref"].dump() : value.value("template", Json()).dump();
    Fail(fmt::format("object {} has no component {}{}", target, typeName.empty() ? std::string(fieldType) : typeName,
                     index ? fmt::format(" with index {}", index) : std::string()));
}

std::string WriteContext::pointer() const { return JoinPointer(_pointer); }

Json WriteContext::ObjectRef(const GameObject*) { return nullptr; }

Json WriteContext::AssetRef(const void*) { return nullptr; }

Json WriteContext::ComponentRef(const Component* target) {
    Json ref = ObjectRef(target->gameObject());
    // An object that cannot be named leaves nothing to add a component to, so the null is returned
    // as it is.
    if (!ref.is_object()) return ref;
    const GameObject* object = target->gameObject();
    // A transform field reads back the object's own transform without naming it.
    if (target == object->transform()) return ref;
    const TypeInfo* type = TypeRegistry::TypeOf(target);
    if (!type) {
        Log::Warning("{}: component of an undeclared type cannot be referenced; written as null", pointer());
        return nullptr;
    }
    ref["component"] = TypeRegistry::ContentName(*type);
    // Counts the earlier components that ResolveComponent would also match for this type name. For
    // the third such component the index is 2.
    int index = 0;
    for (const auto& c : object->components()) {
        if (c.get() == target) break;
        const TypeInfo* t = TypeRegistry::TypeOf(c.get());
        if (t && t->IsA(type)) ++index;
    }
    // Zero is left out because the reader assumes it.
    if (index) ref["index"] = index;
    return ref;
}

}  // namespace Engine
