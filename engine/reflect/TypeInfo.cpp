#include "engine/reflect/TypeInfo.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "engine/reflect/Json.h"

namespace Engine {

std::string DemangledTypeName(const char* mangledName) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> full(abi::__cxa_demangle(mangledName, nullptr, nullptr, &status),
                                                std::free);
    return status == 0 && full ? std::string(full.get()) : std::string(mangledName);
}

Json FieldBinding::Write(const Component* c, WriteContext& context) const { return field->Write(constSelf(c), context); }

TypeInfo::TypeInfo(std::string name, std::type_index type, const TypeInfo* base, Factory factory,
                   const FieldListBase* ownFields, void* (*self)(Component*), const void* (*constSelf)(const Component*))
    : _name(std::move(name)), _qualifiedName(DemangledTypeName(type.name())), _type(type), _base(base), _factory(factory) {
    if (_base) _fields = _base->fields();
    for (const auto& f : ownFields->fields()) {
        if (FindField(f->name()))
            throw std::invalid_argument("field '" + f->name() + "' of " + _name + " hides an inherited field");
        _fields.push_back(FieldBinding{f.get(), self, constSelf});
    }
}

bool TypeInfo::IsA(const TypeInfo* other) const {
    for (const TypeInfo* t = this; t; t = t->_base)
        if (t == other) return true;
    return false;
}

const FieldBinding* TypeInfo::FindField(std::string_view name) const {
    for (const auto& f : _fields)
        if (f.name() == name) return &f;
    return nullptr;
}

}  // namespace Engine
