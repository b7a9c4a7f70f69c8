/*
 * Appends JSON text to one growing string, with a stack of flags, one per open bracket, deciding
 * where commas go. Values, keys and opening brackets first pass through BeforeValue, then add
 * their own characters. Nesting is not checked: the caller pairs each opening with its closing and
 * writes a key before each object member.
 */
#include "board/JsonWriter.h"

#include <charconv>

namespace Vornik::Board {

// A value right after its key takes no comma, since Key has already settled the one before the
// pair. In [1,2] the 1 finds the flag true and clears it, so the 2 gets a comma. Outside any
// bracket the stack is empty and nothing is added.
void JsonWriter::BeforeValue() {
    if (_afterKey) {
        _afterKey = false;
        return;
    }
    if (!_first.empty()) {
        if (!_first.back()) _out.push_back(',');
        _first.back() = false;
    }
}

JsonWriter& JsonWriter::Open(char bracket) {
    BeforeValue();
    _out.push_back(bracket);
    _first.push_back(true);
    return *this;
}

JsonWriter& JsonWriter::Close(char bracket) {
    _out.push_back(bracket);
    // Needs an open bracket, as popping an empty vector is undefined.
    _first.pop_back();
    return *this;
}

JsonWriter& JsonWriter::Key(std::string_view key) {
    BeforeValue();
    Quoted(key);
    _out.push_back(':');
    _afterKey = true;
    return *this;
}

JsonWriter& JsonWriter::String(std::string_view text) {
    BeforeValue();
    Quoted(text);
    return *this;
}

JsonWriter& JsonWriter::Int(std::int64_t value) {
    BeforeValue();
    char digits[24];
    auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    _out.append(digits, end);
    return *this;
}

JsonWriter& JsonWriter::Bool(bool value) {
    BeforeValue();
    _out += value ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::Null() {
    BeforeValue();
    _out += "null";
    return *this;
}

void JsonWriter::Quoted(std::string_view text) {
    static const char hex[] = "0123456789abcdef";
    _out.push_back('"');
    std::size_t plain = 0;  // start of the run of bytes copied as they are
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // Bytes from 0x80 up belong to UTF-8 sequences and pass unchanged; as signed chars they
        // would compare below 0x20.
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        _out.append(text.data() + plain, i - plain);
        plain = i + 1;
        _out.push_back('\\');
        switch (c) {
            case '"': _out.push_back('"'); break;
            case '\\': _out.push_back('\\'); break;
            case '\b': _out.push_back('b'); break;
            case '\f': _out.push_back('f'); break;
            case '\n': _out.push_back('n'); break;
            case '\r': _out.push_back('r'); break;
            case '\t': _out.push_back('t'); break;
            default:
                _out += "u00";
                _out.push_back(hex[c >> 4]);
                _out.push_back(hex[c & 15]);
        }
    }
    _out.append(text.data() + plain, text.size() - plain);
    _out.push_back('"');
}

}  // namespace Vornik::Board
