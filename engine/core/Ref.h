#pragma once
#include <type_traits>

#include "engine/core/Object.h"
#include "engine/core/ObjectTable.h"

namespace Engine {

// A reference to a scene object or component that reads as empty once the
// object has been deleted, wherever the reference is kept. Use it for every
// pointer that may outlive the frame it was taken in.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : _ptr(object), _id(object ? static_cast<const Object*>(object)->id() : ObjectId{}) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(other.get()) {}

    T* get() const { return _ptr && ObjectTable::IsAlive(_id) ? _ptr : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    operator T*() const { return get(); }

    bool operator==(const Ref& other) const { return get() == other.get(); }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    // A template, so that a pointer argument matches exactly: a plain
    // `const T*` overload ties with the Ref overload (through the converting
    // constructor) once C++20 also tries every comparison reversed.
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, const T*>>>
    bool operator==(U* other) const {
        return get() == static_cast<const T*>(other);
    }

    ObjectId id() const { return _id; }

private:
    T* _ptr = nullptr;
    ObjectId _id{};
};

// True when `object` is a live object (not null). Raw pointers taken from a
// Ref in the same frame are safe to test this way; stored ones are not.
inline bool IsAlive(const Object* object) { return object != nullptr && ObjectTable::IsAlive(object->id()); }

}  // namespace Engine
