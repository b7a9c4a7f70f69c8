#pragma once
// Writes JSON text straight into a string, for the answers the server gives
// most often (board listings and neighbours): no document tree, a handful
// of allocations in place of several per value. Keys are written in the
// order given; strings must be UTF-8 and are escaped as JSON requires.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Vornik::Board {

class JsonWriter {
public:
    explicit JsonWriter(std::size_t reserve = 256) { _out.reserve(reserve); }

    JsonWriter& BeginObject() { return Open('{'); }
    JsonWriter& EndObject() { return Close('}'); }
    JsonWriter& BeginArray() { return Open('['); }
    JsonWriter& EndArray() { return Close(']'); }
    // The key of the next value, inside an object.
    JsonWriter& Key(std::string_view key);
    JsonWriter& String(std::string_view text);
    JsonWriter& Int(std::int64_t value);
    JsonWriter& Bool(bool value);
    JsonWriter& Null();

    const std::string& text() const { return _out; }
    std::string Take() { return std::move(_out); }

private:
    JsonWriter& Open(char bracket);
    JsonWriter& Close(char bracket);
    void BeforeValue();
    void Quoted(std::string_view text);

    std::string _out;
    std::vector<bool> _first;  // per open bracket: nothing written in it yet
    bool _afterKey = false;
};

}  // namespace Vornik::Board
