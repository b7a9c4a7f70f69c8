#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/core/Component.h"
#include "engine/reflect/FieldList.h"

namespace Engine {

class Transform;

// The demangled name of a type, namespaces included ("Vornik::Kawara").
std::string DemangledTypeName(const char* mangledName);

// A declared field as seen on a component of some type: the field and the
// step from the component to the part of it that declares the field.
struct FieldBinding {
    const Field* field = nullptr;
    void* (*self)(Component*) = nullptr;
    const void* (*constSelf)(const Component*) = nullptr;

    const std::string& name() const { return field->name(); }
    void Read(Component* c, const Json& value, ReadContext& context) const { field->Read(self(c), value, context); }
    Json Write(const Component* c, WriteContext& context) const;
    void Copy(const Component* source, Component* target, const CopyContext& context) const {
        field->Copy(constSelf(source), self(target), context);
    }
};

// The runtime description of a component type: its name in content files, its
// declared base, how to make one, and its fields (inherited ones first). One
// declaration serves template reading, cloning and dumping.
class TypeInfo {
public:
    using Factory = std::unique_ptr<Component> (*)();

    TypeInfo(std::string name, std::type_index type, const TypeInfo* base, Factory factory,
             const FieldListBase* ownFields, void* (*self)(Component*), const void* (*constSelf)(const Component*));
    TypeInfo(const TypeInfo&) = delete;
    TypeInfo& operator=(const TypeInfo&) = delete;

    // The class name without its namespaces ("Kawara"): what content files,
    // panel paths and messages use.
    const std::string& name() const { return _name; }
    // With its namespaces ("Vornik::Kawara"): unique in a program, so that two
    // modules may each have a class of the same short name.
    const std::string& qualifiedName() const { return _qualifiedName; }
    std::type_index type() const { return _type; }
    const TypeInfo* base() const { return _base; }
    bool IsA(const TypeInfo* other) const;

    // Abstract types and transforms cannot be made on their own.
    bool CanCreate() const { return _factory != nullptr; }
    std::unique_ptr<Component> Create() const { return _factory ? _factory() : nullptr; }

    const std::vector<FieldBinding>& fields() const { return _fields; }
    const FieldBinding* FindField(std::string_view name) const;

private:
    std::string _name;
    std::string _qualifiedName;
    std::type_index _type;
    const TypeInfo* _base;
    Factory _factory;
    std::vector<FieldBinding> _fields;
};

// Reaches members that a component keeps private: its field declarations and
// its constructor. ENGINE_COMPONENT makes it a friend.
struct TypeAccess {
    template <class T> static void Declare(FieldList<T>& fields) {
        if constexpr (requires { T::DeclareFields(fields); }) T::DeclareFields(fields);
    }
    template <class T> static std::unique_ptr<Component> Make() { return std::unique_ptr<Component>(new T()); }

    // The one TypeInfo of T, built on first use (never by a static initialiser).
    template <class T, class Base> static const TypeInfo& Info(const char* name) {
        // A declared base the class does not derive from would give it the
        // inherited fields and the IsA answers of a class it is not.
        static_assert(std::is_void_v<Base> || std::is_base_of_v<Base, T>,
                      "ENGINE_COMPONENT: the declared base is not a base class of the component");
        static const FieldList<T> ownFields = [] {
            FieldList<T> list;
            Declare<T>(list);
            return list;
        }();
        static const TypeInfo info(
            name, typeid(T), BaseInfo<Base>(), FactoryOf<T>(), &ownFields,
            [](Component* c) -> void* { return static_cast<T*>(c); },
            [](const Component* c) -> const void* { return static_cast<const T*>(c); });
        return info;
    }

private:
    template <class Base> static const TypeInfo* BaseInfo() {
        if constexpr (requires { Base::StaticTypeInfo(); })
            return &Base::StaticTypeInfo();
        else if constexpr (std::is_same_v<Base, Transform>)
            return &Info<Transform, void>("Transform");
        else
            return nullptr;
    }
    template <class T> static TypeInfo::Factory FactoryOf() {
        if constexpr (std::is_abstract_v<T> || std::is_base_of_v<Transform, T>)
            return nullptr;
        else
            return &Make<T>;
    }
};

}  // namespace Engine

// Declares a component type inside its class body:
//   class Kawara : public Engine::Behaviour {
//       ENGINE_COMPONENT(Kawara, Engine::Behaviour)
//   public:
//       static void DeclareFields(Engine::FieldList<Kawara>& f);
//   };
// and in Kawara.cpp, which includes FieldCodec.h (see ENGINE_RECORD):
//   void Kawara::DeclareFields(Engine::FieldList<Kawara>& f) { f.Add("_time", &Kawara::_time); }
// The type still has to be registered (TypeRegistry::Register<Kawara>()) for
// templates to name it.
#define ENGINE_COMPONENT(Type, BaseType)                                                       \
public:                                                                                        \
    static const ::Engine::TypeInfo& StaticTypeInfo() {                                        \
        return ::Engine::TypeAccess::Info<Type, BaseType>(#Type);                               \
    }                                                                                          \
    const ::Engine::TypeInfo* GetTypeInfo() const override { return &StaticTypeInfo(); }       \
                                                                                               \
private:                                                                                       \
    friend struct ::Engine::TypeAccess;
