/*
 * Turns the argument list into flag values and plain arguments, checked against what was declared.
 * Declare and DeclareArguments must therefore come before Parse, which throws at the first
 * argument that does not fit and keeps what it had stored until then. The lookups read the stored
 * text, and Number converts it only when asked.
 */
#include "engine/platform/CommandLine.h"

#include <charconv>
#include <cctype>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

namespace Engine {

void CommandLine::Declare(const std::string& name, bool takesValue, std::string help) {
    // Declaring a name again replaces its entry but keeps its one place in the usage.
    if (!_flags.count(name)) _order.push_back(name);
    _flags[name] = Flag{takesValue, std::move(help)};
}

void CommandLine::DeclareArguments(std::size_t count, std::string name, std::string help) {
    _maxArguments = count;
    _argumentsName = std::move(name);
    _argumentsHelp = std::move(help);
}

void CommandLine::Parse(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Searching from position 0 only makes this a prefix test. "-" and "-x" lack the double
        // dash and count as plain arguments.
        if (arg.rfind("--", 0) != 0) {
            if (_arguments.size() >= _maxArguments) throw std::invalid_argument("unexpected argument '" + arg + "'");
            _arguments.push_back(arg);
            continue;
        }
        std::string name = arg.substr(2);
        std::optional<std::string> inlineValue;
        // Splits at the first '=', so "--a=b=c" gives "a" the value "b=c", and "--a=" gives it an
        // empty value.
        if (auto eq = name.find('='); eq != std::string::npos) {
            inlineValue = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        auto it = _flags.find(name);
        if (it == _flags.end()) throw std::invalid_argument("unknown flag '--" + name + "'");
        if (!it->second.takesValue) {
            if (inlineValue) throw std::invalid_argument("flag '--" + name + "' takes no value");
            // The empty entry only marks the flag as present, which is what Has looks for.
            _values[name] = "";
            continue;
        }
        if (inlineValue) {
            // This form accepts a value that itself begins with "--". When a flag is repeated, the
            // last value wins.
            _values[name] = *inlineValue;
        } else {
            // "--dt --headless" forgot the number; taking the next flag as the
            // value would report the wrong argument later.
            if (i + 1 >= argc || std::string_view(argv[i + 1]).starts_with("--"))
                throw std::invalid_argument("flag '--" + name + "' needs a value");
            // Advancing i keeps the value from being read as an argument of its own. "-5" is
            // accepted here, as only a double dash is refused.
            _values[name] = argv[++i];
        }
    }
}

std::optional<std::string> CommandLine::Value(const std::string& name) const {
    auto it = _values.find(name);
    if (it == _values.end()) return std::nullopt;
    return it->second;
}

std::string CommandLine::ValueOr(const std::string& name, const std::string& fallback) const {
    return Value(name).value_or(fallback);
}

double CommandLine::Number(const std::string& name, double fallback) const {
    auto v = Value(name);
    if (!v) return fallback;
    double d = 0.0;
#ifdef __EMSCRIPTEN__
    // The browser toolchain's libc++ has no floating-point from_chars: strtod
    // reads the same numbers once the forms from_chars refuses (leading space
    // or '+', hexadecimal) are refused first.
    const bool refused = v->empty() || std::isspace(static_cast<unsigned char>(v->front())) || v->front() == '+' ||
                         v->find_first_of("xX") != std::string::npos;
    char* stop = nullptr;
    if (!refused) d = std::strtod(v->c_str(), &stop);
    // The whole text must be used up, so "12ms" is an error rather than 12.
    if (refused || stop != v->c_str() + v->size())
#else
    auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), d);
    if (ec != std::errc() || end != v->data() + v->size() || v->empty())
#endif
        throw std::invalid_argument("flag '--" + name + "' needs a number, got '" + *v + "'");
    return d;
}

std::string CommandLine::Usage(const std::string& program) const {
    std::string out = "usage: " + program + " [flags]";
    if (_maxArguments > 0) out += " [" + _argumentsName + "]";
    out += "\n";
    if (_maxArguments > 0) out += "  " + _argumentsName + "\n      " + _argumentsHelp + "\n";
    // _order keeps the order of declaration, whereas the map would list flags by name.
    for (const auto& name : _order) {
        const Flag& f = _flags.at(name);
        out += "  --" + name + (f.takesValue ? " VALUE" : "") + "\n      " + f.help + "\n";
    }
    return out;
}

}  // namespace Engine
