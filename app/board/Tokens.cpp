#include "board/Tokens.h"

#include <sodium.h>

#include <stdexcept>

namespace Vornik::Board {

namespace {

std::string RandomHex(std::size_t bytes) {
    if (sodium_init() < 0) throw std::runtime_error("libsodium cannot start");
    std::string raw(bytes, '\0');
    randombytes_buf(raw.data(), raw.size());
    std::string hex(bytes * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), reinterpret_cast<const unsigned char*>(raw.data()), raw.size());
    hex.pop_back();
    return hex;
}

}  // namespace

std::string Tokens::NewPlayerId() { return RandomHex(16); }

std::string Tokens::NewToken() { return RandomHex(32); }

std::string Tokens::Digest(const std::string& token) {
    // The token carries 256 random bits, so a fast digest is as hard to
    // reverse as a slow password hash would be.
    std::string digest(crypto_hash_sha256_BYTES, '\0');
    crypto_hash_sha256(reinterpret_cast<unsigned char*>(digest.data()), reinterpret_cast<const unsigned char*>(token.data()),
                       token.size());
    return digest;
}

bool Tokens::Matches(const std::string& token, const std::string& digest) {
    const std::string presented = Digest(token);
    return digest.size() == presented.size() && sodium_memcmp(presented.data(), digest.data(), digest.size()) == 0;
}

}  // namespace Vornik::Board
