#pragma once
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/reflect/Field.h"

namespace Engine {

// How values of one C++ type are read, written and copied. Specialised in
// FieldCodec.h for every supported field type; other layers add their own
// value types by specialising it too.
template <class V> struct FieldCodec;

template <class V>
concept HasFieldCodec = requires(const Json& j, V& v, const V& cv, ReadContext& r, WriteContext& w, const CopyContext& c) {
    FieldCodec<V>::Read(j, v, r);
    { FieldCodec<V>::Write(cv, w) } -> std::convertible_to<Json>;
    FieldCodec<V>::Copy(cv, v, c);
};

// The declared fields of one class, in declaration order.
class FieldListBase {
public:
    FieldListBase() = default;
    FieldListBase(FieldListBase&&) = default;
    FieldListBase& operator=(FieldListBase&&) = default;

    const std::vector<std::unique_ptr<Field>>& fields() const { return _fields; }
    const Field* Find(std::string_view name) const {
        for (const auto& f : _fields)
            if (f->name() == name) return f.get();
        return nullptr;
    }

protected:
    std::vector<std::unique_ptr<Field>> _fields;
};

// A data member `member` of class C, seen from T (C is T or one of its
// bases). Defined in FieldCodec.h, with the codecs its methods call.
template <class T, class C, class M>
class MemberField;

template <class T>
class FieldList : public FieldListBase {
public:
    // Declares `member` under `name` (the key used in content files).
    template <class M, class C>
        requires std::is_base_of_v<C, T>
    FieldList& Add(std::string name, M C::*member) {
        static_assert(HasFieldCodec<M>, "no FieldCodec for this field type");
        if (Find(name)) throw std::invalid_argument("field '" + name + "' is declared twice");
        _fields.push_back(std::make_unique<MemberField<T, C, M>>(std::move(name), member));
        return *this;
    }
};

}  // namespace Engine

// Declares a plain record (a struct of declared fields, no scene identity):
//   struct PostData {
//       ENGINE_RECORD(PostData)
//       std::string text;
//       static void DeclareFields(Engine::FieldList<PostData>& f);
//   };
// with the declarations in the source file, which includes FieldCodec.h:
//   void PostData::DeclareFields(Engine::FieldList<PostData>& f) { f.Add("text", &PostData::text); }
// Declaring fields instantiates their codecs, which need the whole JSON
// library; kept out of the header, it reaches only the one source file.
// Records can be fields of components and other records, and are what
// JsonUtility serialises.
#define ENGINE_RECORD(Type)                                                \
public:                                                                    \
    static const ::Engine::FieldListBase& EngineRecordFields() {           \
        static const ::Engine::FieldList<Type> fields = [] {               \
            ::Engine::FieldList<Type> list;                                \
            Type::DeclareFields(list);                                     \
            return list;                                                   \
        }();                                                               \
        return fields;                                                     \
    }
