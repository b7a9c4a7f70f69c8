#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Engine {

// Flags of the form --name or --name VALUE. Only declared flags are accepted,
// so a mistyped one is an error rather than silently ignored.
class CommandLine {
public:
    // `takesValue` flags consume the next argument.
    void Declare(const std::string& name, bool takesValue, std::string help);
    // Up to `count` arguments that are not flags (a lone "-" is one), named
    // `name` in the usage; without this call any such argument is an error.
    void DeclareArguments(std::size_t count, std::string name, std::string help);
    // Throws std::invalid_argument naming the offending argument.
    void Parse(int argc, const char* const* argv);

    bool Has(const std::string& name) const { return _values.count(name) != 0; }
    const std::vector<std::string>& arguments() const { return _arguments; }
    std::optional<std::string> Value(const std::string& name) const;
    std::string ValueOr(const std::string& name, const std::string& fallback) const;
    // Numeric values; throws std::invalid_argument when the text is not a number.
    double Number(const std::string& name, double fallback) const;
    std::string Usage(const std::string& program) const;

private:
    struct Flag {
        bool takesValue;
        std::string help;
    };
    std::map<std::string, Flag> _flags;
    std::vector<std::string> _order;
    std::map<std::string, std::string> _values;
    std::size_t _maxArguments = 0;
    std::string _argumentsName, _argumentsHelp;
    std::vector<std::string> _arguments;
};

}  // namespace Engine
