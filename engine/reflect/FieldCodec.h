/*
 * Converts C++ members to and from JSON and copies them when objects are cloned, choosing the code
 * by the member's type at compile time. A MemberField hides the type behind the Field interface
 * and hands each call to the FieldCodec of its member. Codecs for vectors, arrays and records call
 * the codecs of their parts, entering and leaving the context around each part so that a failure
 * names the exact place. References and assets are left to the context, since they depend on where
 * the data is read, written or cloned.
 */
#pragma once
#include <array>
#include <concepts>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/RectTransform.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"
#include "engine/reflect/EnumNames.h"
#include "engine/reflect/FieldList.h"
#include "engine/reflect/Json.h"

namespace Engine {

// A data member `member` of class C, seen from T (C is T or one of its bases).
template <class T, class C, class M>
class MemberField final : public Field {
public:
    // The member pointer may belong to a base C, and is applied to a T below.
    MemberField(std::string name, M C::*member) : Field(std::move(name)), _member(member) {}

    // The void pointer must have been made from a T*, because static_cast restores that type
    // without a check or an adjustment.
    void Read(void* self, const Json& value, ReadContext& context) const override {
        FieldCodec<M>::Read(value, static_cast<T*>(self)->*_member, context);
    }
    Json Write(const void* self, WriteContext& context) const override {
        return FieldCodec<M>::Write(static_cast<const T*>(self)->*_member, context);
    }
    // Source and target must both be T instances; the codec decides whether the value is assigned
    // or mapped through the context.
    void Copy(const void* source, void* target, const CopyContext& context) const override {
        FieldCodec<M>::Copy(static_cast<const T*>(source)->*_member, static_cast<T*>(target)->*_member, context);
    }

private:
    M C::*_member;
};

namespace FieldCodecDetail {

// The shortest decimal that reads back as the same float, as a double, so
// that 0.1f is written "0.1" and not "0.10000000149011612".
double FloatForJson(float value);
// Throws through the context unless `value` is an array of `count` numbers.
void ReadNumbers(const Json& value, float* out, std::size_t count, ReadContext& context, const char* what);
// Each value passes through FloatForJson, so 0.1f is stored as the double 0.1.
Json NumberArray(const float* values, std::size_t count);
// The phrases carry their article, to fit straight after "found ".
const char* JsonTypeName(const Json& value);

// True when an EngineEnumNames overload for E can be found, as ENGINE_ENUM_NAMES defines one. The
// lookup goes by the argument's type, which is why the table has to stand beside the enum or be
// its friend.
template <class E>
concept HasEnumNames = requires(E e) {
    { EngineEnumNames(e) } -> std::convertible_to<std::span<const EnumName<E>>>;
};

// The name a field type has in messages.
template <class T> std::string TypeDisplayName() {
    // The first match wins, so the three scene types get fixed names before StaticTypeInfo is
    // tried. The last resort, typeid, gives a name whose form depends on the toolchain.
    if constexpr (std::is_same_v<T, GameObject>)
        return "GameObject";
    else if constexpr (std::is_same_v<T, RectTransform>)
        return "RectTransform";
    else if constexpr (std::is_same_v<T, Transform>)
        return "Transform";
    else if constexpr (requires { T::StaticTypeInfo(); })
        return T::StaticTypeInfo().name();
    else
        return typeid(T).name();
}

}  // namespace FieldCodecDetail

// Cloning for values that hold no references into the scene: plain assignment, with the context
// unused.
template <class V> struct ScalarCopy {
    static void Copy(const V& source, V& target, const CopyContext&) { target = source; }
};

// Only JSON true and false are taken; 0 and 1 fail.
template <> struct FieldCodec<bool> : ScalarCopy<bool> {
    static void Read(const Json& j, bool& out, ReadContext& context) {
        if (!j.is_boolean()) context.Fail(std::string("expected true or false, found ") + FieldCodecDetail::JsonTypeName(j));
        out = j.get<bool>();
    }
    static Json Write(bool v, WriteContext&) { return v; }
};

// Leaves out bool, which is an integral type in C++ but has its own codec above.
template <class V>
    requires(std::integral<V> && !std::same_as<V, bool>)
struct FieldCodec<V> : ScalarCopy<V> {
    static void Read(const Json& j, V& out, ReadContext& context) {
        // A number with a fraction part is refused even when it is whole, such as 3.0, because
        // JSON keeps it as a floating-point value.
        if (!j.is_number_integer())
            context.Fail(std::string("expected an integer, found ") + FieldCodecDetail::JsonTypeName(j));
        bool fits;
        // The library stores unsigned and signed integers apart. Reading each in its own 64-bit
        // type keeps values above the signed maximum and below zero intact for the range check.
        if (j.is_number_unsigned()) {
            auto u = j.get<std::uint64_t>();
            // in_range compares by value across signedness: 300 does not fit an 8-bit unsigned
            // field, where a bare cast would give 44. On a misfit the field keeps its old value.
            fits = std::in_range<V>(u);
            if (fits) out = static_cast<V>(u);
        } else {
            auto s = j.get<std::int64_t>();
            fits = std::in_range<V>(s);
            if (fits) out = static_cast<V>(s);
        }
        if (!fits) context.Fail("integer " + j.dump() + " is out of range for this field");
    }
    static Json Write(V v, WriteContext&) { return v; }
};

template <std::floating_point V> struct FieldCodec<V> : ScalarCopy<V> {
    static void Read(const Json& j, V& out, ReadContext& context) {
        // Integers count as numbers too, so 1 is as good as 1.0 here.
        if (!j.is_number()) context.Fail(std::string("expected a number, found ") + FieldCodecDetail::JsonTypeName(j));
        out = static_cast<V>(j.get<double>());
    }
    static Json Write(V v, WriteContext&) {
        // Only float needs the shortest-decimal step; widening it directly would expose digits
        // such as 0.10000000149011612.
        if constexpr (std::is_same_v<V, float>)
            return FieldCodecDetail::FloatForJson(v);
        else
            return static_cast<double>(v);
    }
};

template <> struct FieldCodec<std::string> : ScalarCopy<std::string> {
    static void Read(const Json& j, std::string& out, ReadContext& context) {
        if (!j.is_string()) context.Fail(std::string("expected a string, found ") + FieldCodecDetail::JsonTypeName(j));
        out = j.get<std::string>();
    }
    static Json Write(const std::string& v, WriteContext&) { return v; }
};

// Enumerations are written as their integer value, or by name when the enum
// has a name table.
template <class E>
    requires std::is_enum_v<E>
struct FieldCodec<E> : ScalarCopy<E> {
    using U = std::underlying_type_t<E>;
    // An enum with a name table accepts a name or an integer. Without a table a string reaches the
    // integer codec and fails there.
    static void Read(const Json& j, E& out, ReadContext& context) {
        if constexpr (FieldCodecDetail::HasEnumNames<E>) {
            if (j.is_string()) {
                const auto name = j.get<std::string>();
                std::string known;
                for (const auto& entry : EngineEnumNames(E{})) {
                    // The match is exact, including case.
                    if (entry.name == name) {
                        out = entry.value;
                        return;
                    }
                    // Collects the names passed over, so that by the end of the loop the message
                    // can list them all.
                    known += (known.empty() ? "" : ", ") + std::string(entry.name);
                }
                context.Fail("unknown name '" + name + "' (expected one of: " + known + ")");
            }
        }
        // Reading through the underlying type applies its range check, but an integer that matches
        // no enumerator is still accepted.
        U raw{};
        FieldCodec<U>::Read(j, raw, context);
        out = static_cast<E>(raw);
    }
    static Json Write(E v, WriteContext& context) {
        if constexpr (FieldCodecDetail::HasEnumNames<E>) {
            // The first entry with this value gives the name, so when two names share a value the
            // later one reads but is not written. A value outside the table is written as an
            // integer, which Read accepts.
            for (const auto& entry : EngineEnumNames(E{}))
                if (entry.value == v) return std::string(entry.name);
        }
        return FieldCodec<U>::Write(static_cast<U>(v), context);
    }
};

// As in the other fixed-size number codecs, the entries go to a local buffer first, so a bad entry
// leaves the target as it was.
template <> struct FieldCodec<Vector2> : ScalarCopy<Vector2> {
    static void Read(const Json& j, Vector2& out, ReadContext& context) {
        float v[2];
        FieldCodecDetail::ReadNumbers(j, v, 2, context, "[x, y]");
        out = Vector2(v[0], v[1]);
    }
    static Json Write(const Vector2& v, WriteContext&) {
        const float f[2] = {v.x, v.y};
        return FieldCodecDetail::NumberArray(f, 2);
    }
};

template <> struct FieldCodec<Vector3> : ScalarCopy<Vector3> {
    static void Read(const Json& j, Vector3& out, ReadContext& context) {
        float v[3];
        FieldCodecDetail::ReadNumbers(j, v, 3, context, "[x, y, z]");
        out = Vector3(v[0], v[1], v[2]);
    }
    static Json Write(const Vector3& v, WriteContext&) {
        const float f[3] = {v.x, v.y, v.z};
        return FieldCodecDetail::NumberArray(f, 3);
    }
};

template <> struct FieldCodec<Vector4> : ScalarCopy<Vector4> {
    static void Read(const Json& j, Vector4& out, ReadContext& context) {
        float v[4];
        FieldCodecDetail::ReadNumbers(j, v, 4, context, "[x, y, z, w]");
        out = Vector4(v[0], v[1], v[2], v[3]);
    }
    static Json Write(const Vector4& v, WriteContext&) {
        const float f[4] = {v.x, v.y, v.z, v.w};
        return FieldCodecDetail::NumberArray(f, 4);
    }
};

// Rotations are authored as Euler angles in degrees.
template <> struct FieldCodec<Quaternion> : ScalarCopy<Quaternion> {
    static void Read(const Json& j, Quaternion& out, ReadContext& context) {
        float v[3];
        FieldCodecDetail::ReadNumbers(j, v, 3, context, "Euler angles [x, y, z] in degrees");
        out = Quaternion::Euler(v[0], v[1], v[2]);
    }
    // Several sets of angles can describe one rotation, so the numbers written need not be those
    // that were authored.
    static Json Write(const Quaternion& q, WriteContext&) {
        Vector3 e = q.eulerAngles();
        const float f[3] = {e.x, e.y, e.z};
        return FieldCodecDetail::NumberArray(f, 3);
    }
};

// [r, g, b, a], [r, g, b] (opaque) or "#rrggbb[aa]".
template <> struct FieldCodec<Color> : ScalarCopy<Color> {
    static void Read(const Json& j, Color& out, ReadContext& context);
    // Always writes four numbers, so a colour read from hex text or from three entries comes back
    // as [r, g, b, a].
    static Json Write(const Color& c, WriteContext&) {
        const float f[4] = {c.r, c.g, c.b, c.a};
        return FieldCodecDetail::NumberArray(f, 4);
    }
};

// The last two entries are a size, not the opposite corner: [10, 20, 30, 40] is 30 wide and 40
// high.
template <> struct FieldCodec<Rect> : ScalarCopy<Rect> {
    static void Read(const Json& j, Rect& out, ReadContext& context) {
        float v[4];
        FieldCodecDetail::ReadNumbers(j, v, 4, context, "[x, y, width, height]");
        out = Rect{v[0], v[1], v[2], v[3]};
    }
    static Json Write(const Rect& r, WriteContext&) {
        const float f[4] = {r.x, r.y, r.width, r.height};
        return FieldCodecDetail::NumberArray(f, 4);
    }
};

// References to scene objects and components: {"ref": path} inside the same
// tree (with "component" and "index" for components), {"template": path} for
// a loaded template, or null. Cloning points them at the copies.
template <class T>
    requires(std::is_same_v<T, GameObject> || std::is_base_of_v<Component, T>)
struct FieldCodec<Ref<T>> {
    // Null clears the reference. Anything else must be an object, which the context resolves.
    static void Read(const Json& j, Ref<T>& out, ReadContext& context) {
        if (j.is_null()) {
            out = nullptr;
            return;
        }
        if (!j.is_object())
            context.Fail(std::string("expected a reference ({\"ref\": path} or null), found ") +
                         FieldCodecDetail::JsonTypeName(j));
        if constexpr (std::is_same_v<T, GameObject>) {
            // Refused rather than ignored, since these keys mean that the author wanted a
            // component and not the object.
            if (j.contains("component") || j.contains("index"))
                context.Fail("a scene-object reference names no component");
            out = context.ResolveObject(j);
        } else {
            // The lambda captures nothing, so it converts to the plain function pointer that
            // ResolveComponent takes. Its dynamic_cast is the test of whether a candidate fits,
            // which keeps T out of the non-template code.
            Component* found = context.ResolveComponent(
                j, [](const Component* candidate) { return dynamic_cast<const T*>(candidate) != nullptr; },
                FieldCodecDetail::TypeDisplayName<T>());
            // ResolveComponent returns only what the test accepted, so this cast succeeds.
            out = dynamic_cast<T*>(found);
        }
    }
    static Json Write(const Ref<T>& r, WriteContext& context) {
        // An empty reference is written as null, which Read turns back into an empty one.
        T* target = r.get();
        if (!target) return nullptr;
        if constexpr (std::is_same_v<T, GameObject>)
            return context.ObjectRef(target);
        else
            return context.ComponentRef(target);
    }
    static void Copy(const Ref<T>& source, Ref<T>& target, const CopyContext& context) {
        T* s = source.get();
        // Map returns a plain Object, and the static_cast takes it as a T unchecked, so a
        // CopyContext must answer with an object of the source's type.
        target = s ? static_cast<T*>(context.Map(s)) : nullptr;
    }
};

template <class X> struct FieldCodec<std::vector<X>> {
    static void Read(const Json& j, std::vector<X>& out, ReadContext& context) {
        if (!j.is_array()) context.Fail(std::string("expected an array, found ") + FieldCodecDetail::JsonTypeName(j));
        // Entries collect in a new vector that replaces the target at the end, so a failure part
        // way leaves the old contents whole.
        std::vector<X> items;
        items.reserve(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            // Each entry starts from its default value, not from the old element at that index, so
            // record members missing from the JSON get their defaults.
            X item{};
            // Entry 2 of a field "items" is reported as "/items/2". Leave must follow each
            // successful read, or the next entry's place would be nested under this one.
            context.Enter(i);
            FieldCodec<X>::Read(j[i], item, context);
            context.Leave();
            items.push_back(std::move(item));
        }
        out = std::move(items);
    }
    static Json Write(const std::vector<X>& v, WriteContext& context) {
        Json a = Json::array();
        for (std::size_t i = 0; i < v.size(); ++i) {
            context.Enter(i);
            a.push_back(FieldCodec<X>::Write(v[i], context));
            context.Leave();
        }
        return a;
    }
    static void Copy(const std::vector<X>& source, std::vector<X>& target, const CopyContext& context) {
        // A vector of bool hands out proxies instead of bool references, so its elements cannot be
        // passed to a codec's Copy. Bools hold no references, so assigning the whole vector is
        // enough.
        if constexpr (std::is_same_v<X, bool>) {
            target = source;
        } else {
            // Resizing first gives every source element a target to copy into, and drops surplus
            // ones. Elements go one by one so that references inside them are mapped to the
            // copies.
            target.resize(source.size());
            for (std::size_t i = 0; i < source.size(); ++i) FieldCodec<X>::Copy(source[i], target[i], context);
        }
    }
};

template <class X, std::size_t N> struct FieldCodec<std::array<X, N>> {
    static void Read(const Json& j, std::array<X, N>& out, ReadContext& context) {
        // The length is part of the type, so too few entries fail as well as too many.
        if (!j.is_array() || j.size() != N)
            context.Fail("expected an array of " + std::to_string(N) + " entries, found " +
                         (j.is_array() ? std::to_string(j.size()) + " entries" : FieldCodecDetail::JsonTypeName(j)));
        for (std::size_t i = 0; i < N; ++i) {
            context.Enter(i);
            // Reads straight into the target, unlike the vector codec: if entry 2 fails, entries 0
            // and 1 already hold their new values.
            FieldCodec<X>::Read(j[i], out[i], context);
            context.Leave();
        }
    }
    static Json Write(const std::array<X, N>& v, WriteContext& context) {
        Json a = Json::array();
        for (std::size_t i = 0; i < N; ++i) {
            context.Enter(i);
            a.push_back(FieldCodec<X>::Write(v[i], context));
            context.Leave();
        }
        return a;
    }
    static void Copy(const std::array<X, N>& source, std::array<X, N>& target, const CopyContext& context) {
        // Works per element for the same reason as in vectors: entries may hold references that
        // need mapping.
        for (std::size_t i = 0; i < N; ++i) FieldCodec<X>::Copy(source[i], target[i], context);
    }
};

// Records declared with ENGINE_RECORD: a JSON object of their fields.
template <class R>
    requires requires { R::EngineRecordFields(); }
// Found through the static EngineRecordFields, whose list drives all three operations, so a member
// that is not declared there is neither read, written nor copied.
struct FieldCodec<R> {
    static void Read(const Json& j, R& out, ReadContext& context) {
        if (!j.is_object()) context.Fail(std::string("expected an object, found ") + FieldCodecDetail::JsonTypeName(j));
        const FieldListBase& fields = R::EngineRecordFields();
        // Walks the JSON's members and not the declared fields, so a field the JSON leaves out
        // keeps the value it had.
        for (const auto& [key, value] : j.items()) {
            const Field* f = fields.Find(key);
            // Entered before the lookup result is used, so that the unknown-field message names
            // the key's own place too.
            context.Enter(key);
            if (f)
                f->Read(&out, value, context);
            else if (context.strictMembers())
                context.Fail("unknown field '" + key + "'");
            // Also reached for an unknown key in a lenient context, which keeps the path balanced.
            context.Leave();
        }
    }
    static Json Write(const R& r, WriteContext& context) {
        Json o = Json::object();
        // Writes every declared field, including those still at their defaults.
        for (const auto& f : R::EngineRecordFields().fields()) {
            context.Enter(f->name());
            o[f->name()] = f->Write(&r, context);
            context.Leave();
        }
        return o;
    }
    static void Copy(const R& source, R& target, const CopyContext& context) {
        // The fields take untyped pointers, and both point at an R as its MemberFields expect.
        for (const auto& f : R::EngineRecordFields().fields()) f->Copy(&source, &target, context);
    }
};

// Loaded assets, named by content path ("Sounds/Se/Hit"). Any type with a
// loader registered in the resource store can be a field this way; copies
// share the asset.
template <class A> struct FieldCodec<std::shared_ptr<A>> {
    // Null empties the pointer; a string is loaded as a content path.
    static void Read(const Json& j, std::shared_ptr<A>& out, ReadContext& context) {
        if (j.is_null()) {
            out.reset();
            return;
        }
        if (!j.is_string())
            context.Fail(std::string("expected a content path or null, found ") + FieldCodecDetail::JsonTypeName(j));
        // LoadAsset returns an untyped pointer, and the cast back is unchecked, so the context
        // must supply an object of exactly the type it is asked for. The result shares ownership
        // with the pointer LoadAsset returned.
        out = std::static_pointer_cast<A>(context.LoadAsset(typeid(A), j.get<std::string>()));
    }
    static Json Write(const std::shared_ptr<A>& v, WriteContext& context) {
        if (!v) return nullptr;
        // The context gets only the address, so it has to find the content path from that.
        return context.AssetRef(static_cast<const void*>(v.get()));
    }
    // Both instances then own the same asset, and nothing is loaded again.
    static void Copy(const std::shared_ptr<A>& source, std::shared_ptr<A>& target, const CopyContext&) {
        target = source;
    }
};

}  // namespace Engine
