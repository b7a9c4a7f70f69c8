#pragma once
// Player ids and their secret tokens. Only a digest of a token is stored;
// a presented token is checked against it in constant time.
#include <string>

namespace Vornik::Board {

class Tokens {
public:
    static std::string NewPlayerId();  // 32 hex digits
    static std::string NewToken();     // 64 hex digits, 256 random bits
    static std::string Digest(const std::string& token);  // raw SHA-256
    static bool Matches(const std::string& token, const std::string& digest);
};

}  // namespace Vornik::Board
