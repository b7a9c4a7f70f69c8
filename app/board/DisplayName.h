#pragma once
// A player's display name: 1 to 12 characters after NFKC normalisation,
// letters and digits of any script (with the combining marks that some
// scripts write them with) and single spaces between words.
#include <optional>
#include <string>

namespace Vornik::Board {

class DisplayName {
public:
    static constexpr int kMaxLength = 12;
    // The normalised name, or the reason it is refused in `error`.
    static std::optional<std::string> Normalize(const std::string& utf8, std::string& error);
};

}  // namespace Vornik::Board
