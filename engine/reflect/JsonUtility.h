#pragma once
#include <string>
#include <string_view>

#include "engine/reflect/FieldCodec.h"

namespace Engine {

// Plain records (ENGINE_RECORD) to and from JSON text: compact output with the
// members in declaration order. Members missing from the input keep their
// value and unknown members are ignored, so data written by another version
// still reads. Malformed text or a value of the wrong type throws
// std::invalid_argument naming the place.
class JsonUtility {
public:
    template <class T> static std::string ToJson(const T& record, bool prettyPrint = false) {
        Writer w;
        return Dump(FieldCodec<T>::Write(record, w), prettyPrint);
    }

    template <class T> static T FromJson(std::string_view text) {
        T record{};
        FromJsonOverwrite(text, record);
        return record;
    }

    template <class T> static void FromJsonOverwrite(std::string_view text, T& record) {
        const Json parsed = Parse(text);
        Reader r(text);
        FieldCodec<T>::Read(parsed, record, r);
    }

private:
    class Reader final : public ReadContext {
    public:
        explicit Reader(std::string_view text) : _text(text) {}
        void Raise(const std::string& message) override;
        bool strictMembers() const override { return false; }

    private:
        std::string_view _text;
    };
    class Writer final : public WriteContext {};

    // Throws std::invalid_argument with the line, column and byte of a syntax
    // error; the top level must be an object.
    static Json Parse(std::string_view text);
    static std::string Dump(const Json& value, bool prettyPrint);
};

}  // namespace Engine
