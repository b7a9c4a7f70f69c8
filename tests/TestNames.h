#pragma once
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>
#include <type_traits>

// Names for the cases of parameterised tests. Without a name generator gtest
// prints a case's bytes (pointers included) into its name, which is neither
// readable nor the same from one build to the next.
namespace TestNames {

// `text` as a test-name part: letters and digits kept, every run of anything
// else one '_', none at either end ("Prefabs/Kawara01" -> "Prefabs_Kawara01").
inline std::string Identifier(std::string_view text) {
    std::string out;
    bool gap = false;
    for (char ch : text) {
        if (std::isalnum(static_cast<unsigned char>(ch))) {
            if (gap && !out.empty()) out += '_';
            out += ch;
            gap = false;
        } else {
            gap = true;
        }
    }
    return out.empty() ? "_" : out;
}

// A case's position and a description of it: positions keep the names unique
// where descriptions repeat ("07_0_0_with_minus300").
inline std::string Numbered(std::size_t index, std::string_view description) {
    std::string number = std::to_string(index);
    if (number.size() < 2) number.insert(0, "0");
    return number + "_" + Identifier(description);
}

// For parameters that are names themselves (strings, or numbers as ids).
struct ByValue {
    template <class P> std::string operator()(const testing::TestParamInfo<P>& info) const {
        if constexpr (std::is_arithmetic_v<P>)
            return Identifier(std::to_string(info.param));
        else
            return Identifier(info.param);
    }
};

}  // namespace TestNames
