// Base64 of recorded runs on their way to and from the online board: the
// standard alphabet with padding, and one meaning for every accepted text.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "TestNames.h"
#include "engine/core/Base64.h"

namespace {

// Where char is signed, 0xff arrives here as -1; the conversion to an unsigned byte turns it back
// into 255.
std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// The bytes are a std::string so that they can include zeros. The name becomes part of the test's
// name, so it must be unique and hold only letters, digits and underscores.
struct Pair {
    const char* name;
    std::string bytes;
    const char* text;
};

class Base64Pairs : public ::testing::TestWithParam<Pair> {};

// The vectors of RFC 4648 section 10, and bytes of every value.
TEST_P(Base64Pairs, EncodesAndDecodesBackToTheSameBytes) {
    const Pair& p = GetParam();
    EXPECT_EQ(Engine::Base64::Encode(Bytes(p.bytes)), p.text);
    auto back = Engine::Base64::Decode(p.text);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, p.bytes);
}

// The high bytes are given with an explicit length of 4, since a plain C string would end at the
// zero after two.
INSTANTIATE_TEST_SUITE_P(
    Rfc4648, Base64Pairs,
    ::testing::Values(Pair{"empty", "", ""}, Pair{"f", "f", "Zg=="}, Pair{"fo", "fo", "Zm8="},
                      Pair{"foo", "foo", "Zm9v"}, Pair{"foob", "foob", "Zm9vYg=="},
                      Pair{"fooba", "fooba", "Zm9vYmE="}, Pair{"foobar", "foobar", "Zm9vYmFy"},
                      Pair{"high_bytes", std::string("\xff\xfe\x00\x80", 4), "//4AgA=="}),
    [](const ::testing::TestParamInfo<Pair>& c) { return std::string(c.param.name); });

TEST(Base64, EveryByteValueSurvivesTheRoundTrip) {
    std::string all;
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
    // The lengths cover each remainder by three: 0, 3 and 255 need no padding, 2 needs one
    // character, 1 and 256 need two.
    for (std::size_t length : {0u, 1u, 2u, 3u, 255u, 256u}) {
        const std::string part = all.substr(0, length);
        auto back = Engine::Base64::Decode(Engine::Base64::Encode(Bytes(part)));
        ASSERT_TRUE(back.has_value()) << length;
        EXPECT_EQ(*back, part) << length;
    }
}

// Texts a strict reader refuses, each with why.
TEST(Base64, MalformedTextsAreRefused) {
    // The leftover-bits cases matter because a lax decoder would accept two texts for the same
    // bytes. In "Zh==" the h is 33, binary 100001, whose last four bits belong to no byte;
    // dropping them gives "f", just as "Zg==" does. Likewise "Zm9=" would read as "fo", which is
    // properly "Zm8=".
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"Zg", "no padding"},
        {"Zg=", "a length that is not a multiple of four"},
        {"Zg==Zg==", "padding before the end"},
        {"Z===", "three padding characters"},
        {"Zm9v\n", "a line break"},
        {"Zm-v", "a character of the URL alphabet"},
        {"Zh==", "bits left over under the padding"},
        {"Zm9=", "bits left over under one padding character"},
        {"Zm=v", "padding in the middle of a group"},
    };
    for (const auto& [text, why] : cases) EXPECT_FALSE(Engine::Base64::Decode(text).has_value()) << text << ": " << why;
}

}  // namespace
