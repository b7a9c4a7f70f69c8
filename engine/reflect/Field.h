#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/reflect/JsonFwd.h"

namespace Engine {

class Object;
class GameObject;
class Component;
class TypeInfo;

// What a field needs while it is read from content: where it is (for
// messages), how to fail, and how to turn reference and asset values into
// objects. The template reader resolves references inside the tree being
// built; plain JSON refuses them.
class ReadContext {
public:
    virtual ~ReadContext() = default;

    // Throws the reader's error for the value being read, naming its place.
    [[noreturn]] void Fail(const std::string& message);

    // The place of the value being read, as JSON pointer segments.
    void Enter(std::string_view key) { _pointer.emplace_back(key); }
    void Enter(std::size_t index) { _pointer.push_back(std::to_string(index)); }
    void Leave() { _pointer.pop_back(); }
    std::string pointer() const;
    const std::vector<std::string>& pointerParts() const { return _pointer; }

    // Members that no field declares are an error where content is authored
    // (templates) and ignored where data may come from another version.
    virtual bool strictMembers() const { return true; }

    // The scene object named by a reference value ({"ref": path} or
    // {"template": path}); fails when there is none.
    virtual GameObject* ResolveObject(const Json& value);
    // The component a reference value names on its object: the given type
    // name ("component", optional) and "index" among components of that type.
    // `accepts` tells whether a component fits the field; `fieldType` names it.
    Component* ResolveComponent(const Json& value, bool (*accepts)(const Component*), std::string_view fieldType);
    // A loaded asset of `type` at a content path; fails when it cannot be loaded.
    virtual std::shared_ptr<void> LoadAsset(std::type_index type, const std::string& path);

protected:
    // Throws the exception that Fail promises, for the place pointer().
    virtual void Raise(const std::string& message) = 0;
    void SetPointer(std::vector<std::string> parts) { _pointer = std::move(parts); }

private:
    std::vector<std::string> _pointer;
};

// The other direction: how references and assets are written.
class WriteContext {
public:
    virtual ~WriteContext() = default;
    void Enter(std::string_view key) { _pointer.emplace_back(key); }
    void Enter(std::size_t index) { _pointer.push_back(std::to_string(index)); }
    void Leave() { _pointer.pop_back(); }
    std::string pointer() const;

    // {"ref": path}, {"template": path} or null for a target that cannot be named.
    virtual Json ObjectRef(const GameObject* target);
    Json ComponentRef(const Component* target);
    // The content path of a loaded asset, or null.
    virtual Json AssetRef(const void* asset);

private:
    std::vector<std::string> _pointer;
};

// Cloning: references to objects of the source tree become references to
// their copies; everything else is kept.
class CopyContext {
public:
    virtual ~CopyContext() = default;
    virtual Object* Map(Object* source) const = 0;
};

// One declared member of a component or record: reads it from content, writes
// it back, and copies it between two instances. `self` points at the declaring
// class's part of the instance.
class Field {
public:
    explicit Field(std::string name) : _name(std::move(name)) {}
    virtual ~Field() = default;
    const std::string& name() const { return _name; }

    virtual void Read(void* self, const Json& value, ReadContext& context) const = 0;
    virtual Json Write(const void* self, WriteContext& context) const = 0;
    virtual void Copy(const void* source, void* target, const CopyContext& context) const = 0;

private:
    std::string _name;
};

// A JSON pointer segment with '~' and '/' escaped.
std::string EscapePointerSegment(std::string_view segment);
std::string JoinPointer(const std::vector<std::string>& segments);

}  // namespace Engine
