/*
 * Finds the line on which the value of a JSON pointer begins, and turns a count of bytes read into
 * a line and column. LineOf runs the event-driven parser over the text without building a
 * document: TrackingIterator records in a shared variable how far the parser has read, while
 * Finder follows the nesting on a stack and compares it with the split pointer. On a match Finder
 * turns that variable into a byte index and stops the parse.
 */
#include "engine/reflect/JsonLocator.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "engine/reflect/Json.h"

namespace Engine {

namespace {

// Reads like a plain pointer into the text and remembers how far the parser
// has read, which is where the value being reported ends.
class TrackingIterator {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    TrackingIterator() = default;
    TrackingIterator(const char* p, const char** furthest) : _p(p), _furthest(furthest) {}
    reference operator*() const {
        // Copies of the iterator share this variable, and it only grows, so reading a byte again
        // does not move it back.
        if (_furthest && _p + 1 > *_furthest) *_furthest = _p + 1;
        return *_p;
    }
    TrackingIterator& operator++() {
        ++_p;
        return *this;
    }
    TrackingIterator operator++(int) {
        TrackingIterator old = *this;
        ++_p;
        return old;
    }
    bool operator==(const TrackingIterator& o) const { return _p == o._p; }

private:
    const char* _p = nullptr;
    const char** _furthest = nullptr;
};

// Turns "/a~1b/0" into "a/b" and "0". An empty pointer gives no parts and means the whole
// document, while "/" gives one empty part. A missing leading slash is tolerated.
std::vector<std::string> SplitPointer(std::string_view pointer) {
    std::vector<std::string> parts;
    if (pointer.empty()) return parts;
    std::size_t start = pointer.front() == '/' ? 1 : 0;
    while (true) {
        std::size_t slash = pointer.find('/', start);
        std::string_view raw = pointer.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        std::string part;
        for (std::size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] == '~' && i + 1 < raw.size()) {
                // Decoding in a single pass turns "~01" into "~1"; replacing "~0" first and "~1"
                // afterwards would make it "/".
                part += raw[i + 1] == '1' ? '/' : '~';
                ++i;
            } else {
                part += raw[i];
            }
        }
        parts.push_back(std::move(part));
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return parts;
}

// Receives the parser's events, where returning false ends the parse. The stack has one frame per
// open container, so its depth is the length of the current value's path.
class Finder {
public:
    Finder(std::vector<std::string> target, const char* const* furthest, const char* base)
        : _target(std::move(target)), _furthest(furthest), _base(base) {}

    std::optional<std::size_t> found;

    bool null() { return Scalar(); }
    bool boolean(bool) { return Scalar(); }
    bool number_integer(Json::number_integer_t) { return Scalar(); }
    bool number_unsigned(Json::number_unsigned_t) { return Scalar(); }
    bool number_float(Json::number_float_t, const Json::string_t&) { return Scalar(); }
    bool string(Json::string_t&) { return Scalar(); }
    bool binary(Json::binary_t&) { return Scalar(); }
    bool start_object(std::size_t) { return Open(false); }
    bool key(Json::string_t& k) {
        // The key stays in the frame until the next one replaces it, so it names the value whose
        // events follow.
        _stack.back().key = k;
        return true;
    }
    bool end_object() { return Close(); }
    bool start_array(std::size_t) { return Open(true); }
    bool end_array() { return Close(); }
    // An error ahead of the target ends the walk with `found` empty; text after the target is not
    // parsed at all.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

private:
    struct Frame {
        bool array;
        std::size_t index;
        std::string key;
    };

    bool Matches() const {
        if (_stack.size() != _target.size()) return false;
        for (std::size_t i = 0; i < _stack.size(); ++i) {
            const Frame& f = _stack[i];
            // Indexes are compared as text, so "01" does not match entry 1.
            if (f.array ? std::to_string(f.index) != _target[i] : f.key != _target[i]) return false;
        }
        return true;
    }
    // Called as a value begins; stops the walk once the target is reached.
    bool Begin() {
        if (!Matches()) return true;
        // The last byte read belongs to the value's first token.
        found = static_cast<std::size_t>(*_furthest - _base) - (*_furthest > _base ? 1 : 0);
        return false;
    }
    void Advance() {
        if (!_stack.empty() && _stack.back().array) ++_stack.back().index;
    }
    bool Scalar() {
        if (!Begin()) return false;
        Advance();
        return true;
    }
    bool Open(bool array) {
        if (!Begin()) return false;
        _stack.push_back(Frame{array, 0, {}});
        return true;
    }
    bool Close() {
        // The pop comes first so that Advance moves the parent's index, not that of the container
        // just closed.
        _stack.pop_back();
        Advance();
        return true;
    }

    std::vector<std::string> _target;
    const char* const* _furthest;
    const char* _base;
    std::vector<Frame> _stack;
};

int LineOfByte(std::string_view text, std::size_t index) {
    // Only newlines before the index count, so a newline byte belongs to the line it ends.
    index = std::min(index, text.size());
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(index), '\n'));
}

}  // namespace

JsonLocator::Position JsonLocator::PositionAt(std::string_view text, std::size_t bytesRead) {
    std::size_t index = std::min(bytesRead > 0 ? bytesRead - 1 : 0, text.size());
    Position p;
    p.line = LineOfByte(text, index);
    std::size_t lineStart = text.rfind('\n', index == 0 ? 0 : index - 1);
    if (index == 0 || lineStart == std::string_view::npos)
        p.column = static_cast<int>(index) + 1;
    else
        p.column = static_cast<int>(index - lineStart);
    return p;
}

std::optional<int> JsonLocator::LineOf(std::string_view text, std::string_view pointer) {
    const char* furthest = text.data();
    Finder finder(SplitPointer(pointer), &furthest, text.data());
    TrackingIterator first(text.data(), &furthest);
    TrackingIterator last(text.data() + text.size(), nullptr);
    // The result is ignored because stopping at the target makes it false as well; `found` tells
    // success from failure.
    Json::sax_parse(first, last, &finder, nlohmann::detail::input_format_t::json, false);
    if (!finder.found) return std::nullopt;
    return LineOfByte(text, *finder.found);
}

}  // namespace Engine
