/*
 * Checks CompositeFormat, which fills placeholders such as {0,6:#,0} with arguments, against exact
 * expected texts. Two tables, one of whole numbers and one of doubles, each feed a parameterised
 * test, so that every row passes or fails under its own name. The plain tests after them take what
 * one value in a row can't show: several arguments, mixed types, escaped braces, rejected formats
 * and the reuse of a caller's buffer. No state is shared between tests, so a row can be added or
 * moved freely.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

#include "TestNames.h"
#include "ui/CompositeFormat.h"

using Quillmoor::CompositeFormat;

namespace {

// The value is a long long in every row, so hexadecimal rows here suit positive values; the digits
// of a negative one depend on the argument's width, which ArgumentsInAnyOrderAndOfMixedKinds
// covers.
struct IntCase {
    const char* format;
    long long value;
    const char* expected;
};

class CompositeFormatIntTest : public ::testing::TestWithParam<IntCase> {};

TEST_P(CompositeFormatIntTest, FormatsWholeNumbers) {
    const IntCase& c = GetParam();
    EXPECT_EQ(CompositeFormat::Format(c.format, c.value), c.expected) << c.format << " with " << c.value;
}

// The same sign can play two parts. In {0:#,0,} the last comma scales 1234567 to 1234.567, which
// rounds to 1235, and the first groups it as 1,235. In {0:#'#'0} the bare # takes the 4 of 42, the
// quoted one is printed, and 0 takes the 2. An empty negative section, as in {0:0;;zero}, falls
// back to the first section with a minus in front.
INSTANTIATE_TEST_SUITE_P(
    Table, CompositeFormatIntTest,
    ::testing::Values(
        // Score totals: groups of three with commas.
        IntCase{"{0:#,0}", 0, "0"}, IntCase{"{0:#,0}", 950, "950"}, IntCase{"{0:#,0}", 12345, "12,345"},
        IntCase{"{0:#,0}", 1000, "1,000"}, IntCase{"{0:#,0}", 1234567890, "1,234,567,890"},
        IntCase{"{0:#,0}", -1234567, "-1,234,567"},
        // Score pop-ups: every value signed, zero through the first section.
        IntCase{"{0:+#,0;-#,0;}", 1500, "+1,500"}, IntCase{"{0:+#,0;-#,0;}", -300, "-300"},
        IntCase{"{0:+#,0;-#,0;}", 0, "+0"}, IntCase{"{0:+#,0;-#,0;}", -1234567, "-1,234,567"},
        // Sections: an explicit zero section, a negative section without a minus of its own.
        IntCase{"{0:0;(0);zero}", 0, "zero"}, IntCase{"{0:0;(0);zero}", -5, "(5)"},
        IntCase{"{0:0;(0);zero}", 7, "7"}, IntCase{"{0:0;;zero}", -7, "-7"},
        // Timer digits: zero padding, literals, quoted and escaped text.
        IntCase{"{0:00}", 5, "05"}, IntCase{"{0:00}", 123, "123"}, IntCase{"{0:000}", 0, "000"},
        IntCase{"{0:#}", 0, ""}, IntCase{"{0:#'#'0}", 42, "4#2"}, IntCase{"{0:\\#0}", 3, "#3"},
        IntCase{"{0:(###) ###-####}", 5551234567LL, "(555) 123-4567"},
        // Commas before the point divide by a thousand; percent multiplies by a hundred.
        IntCase{"{0:#,0,}", 1234567, "1,235"}, IntCase{"{0:0%}", 12, "1200%"},
        // Standard formats.
        IntCase{"{0:D2}", 5, "05"}, IntCase{"{0:D}", -42, "-42"}, IntCase{"{0:D4}", -42, "-0042"},
        IntCase{"{0:N0}", 1234567, "1,234,567"}, IntCase{"{0:N}", 1234, "1,234.00"}, IntCase{"{0:F1}", 7, "7.0"},
        IntCase{"{0:X}", 255, "FF"}, IntCase{"{0:x4}", 255, "00ff"}, IntCase{"{0}", -9876543210LL, "-9876543210"},
        IntCase{"{0:G}", 1000000, "1000000"},
        // Alignment pads the whole item.
        IntCase{"[{0,5}]", 42, "[   42]"}, IntCase{"[{0,-5}]", 42, "[42   ]"}, IntCase{"[{0,6:#,0}]", 1234, "[ 1,234]"},
        IntCase{"[{0,2}]", 12345, "[12345]"}),
    [](const testing::TestParamInfo<IntCase>& c) {
        // The sign becomes a word because a googletest name may hold only letters, digits and
        // underscores. A row can't use the smallest long long, whose negation overflows.
        const long long v = c.param.value;
        return TestNames::Numbered(c.index, std::string(c.param.format) + " with " +
                                                   (v < 0 ? "minus" + std::to_string(-v) : std::to_string(v)));
    });

struct DoubleCase {
    const char* format;
    double value;
    const char* expected;
};

class CompositeFormatDoubleTest : public ::testing::TestWithParam<DoubleCase> {};

TEST_P(CompositeFormatDoubleTest, FormatsFractions) {
    const DoubleCase& c = GetParam();
    EXPECT_EQ(CompositeFormat::Format(c.format, c.value), c.expected) << c.format << " with " << c.value;
}

// Rounding starts from the shortest decimal digits: 1.005 is stored slightly below that value, yet
// must give 1.01. The general format turns to an exponent by size: 1e15 does while the fifteen
// digits of 123456789012345 do not, and 0.00001 does while 0.0001 does not. With G3 the limit is
// three digits, so 1234.5 becomes 1.23E+03. For -0.4 the rounded zero picks the section: an empty
// third one hands it to the first, giving +0, and a filled one gives nil.
INSTANTIATE_TEST_SUITE_P(
    Table, CompositeFormatDoubleTest,
    ::testing::Values(
        DoubleCase{"{0}", 0.1, "0.1"}, DoubleCase{"{0}", 65.432, "65.432"}, DoubleCase{"{0}", -2.5, "-2.5"},
        DoubleCase{"{0}", 1e15, "1E+15"}, DoubleCase{"{0}", 123456789012345.0, "123456789012345"},
        DoubleCase{"{0}", 0.0001, "0.0001"}, DoubleCase{"{0}", 0.00001, "1E-05"},
        // Halves round away from zero, also where the binary value is exact.
        DoubleCase{"{0:0}", 2.5, "3"}, DoubleCase{"{0:0}", -2.5, "-3"}, DoubleCase{"{0:F0}", 0.5, "1"},
        DoubleCase{"{0:0.0}", 0.05, "0.1"}, DoubleCase{"{0:0.00}", 1.005, "1.01"}, DoubleCase{"{0:F2}", 9.999, "10.00"},
        DoubleCase{"{0:#,0}", 1234567.89, "1,234,568"}, DoubleCase{"{0:#,0.##}", 1234.5, "1,234.5"},
        DoubleCase{"{0:0.##}", 3.0, "3"}, DoubleCase{"{0:0.00}", 3.0, "3.00"}, DoubleCase{"{0:#.0}", 0.25, ".3"},
        DoubleCase{"{0:N1}", -1234.56, "-1,234.6"}, DoubleCase{"{0:0%}", 0.256, "26%"},
        DoubleCase{"{0:G3}", 1234.5, "1.23E+03"}, DoubleCase{"{0:G3}", 0.012345, "0.0123"},
        // A value that rounds to zero loses its sign and takes the zero section.
        DoubleCase{"{0:0}", -0.4, "0"}, DoubleCase{"{0:+0;-0;}", -0.4, "+0"}, DoubleCase{"{0:0;(0);nil}", -0.4, "nil"},
        DoubleCase{"{0:#,0}", std::numeric_limits<double>::infinity(), "Infinity"},
        DoubleCase{"{0:F2}", std::numeric_limits<double>::quiet_NaN(), "NaN"}),
    // The value is left out: its text is what the test is about.
    [](const testing::TestParamInfo<DoubleCase>& c) {
        return TestNames::Numbered(c.index, std::string(c.param.format) + " to " + c.param.expected);
    });

// Widened to double, 0.1f is about 0.100000001490116, so a float must be turned into digits as a
// float. Its exponent also starts earlier: 1e7f is written 1E+07, though doubles stay plain up to
// fifteen digits.
TEST(CompositeFormatTest, FloatsUseTheirOwnShortestDigits) {
    EXPECT_EQ(CompositeFormat::Format("{0}", 0.1f), "0.1");
    EXPECT_EQ(CompositeFormat::Format("{0}", 1e7f), "1E+07");
    EXPECT_EQ(CompositeFormat::Format("{0:0.00}", 0.727f), "0.73");
}

TEST(CompositeFormatTest, RemainingTimeFromMinutesSecondsAndHundredths) {
    // 65.432 s: 1 minute, 5 seconds, 43 hundredths.
    EXPECT_EQ(CompositeFormat::Format("{0}:{1:00}.{2:00}", 1, 5, 43), "1:05.43");
    EXPECT_EQ(CompositeFormat::Format("{0:00}:{1:00}:{2:00}", 0, 0, 0), "00:00:00");
    // Text outside the braces passes through unchanged, multi-byte characters included, and each
    // item keeps its own padding: 2 stays bare while D2 turns 9 into 09.
    EXPECT_EQ(CompositeFormat::Format("残り {0}分{1:D2}秒{2:D2}", 2, 9, 7), "残り 2分09秒07");
}

TEST(CompositeFormatTest, ArgumentsInAnyOrderAndOfMixedKinds) {
    EXPECT_EQ(CompositeFormat::Format("{2}/{0}/{1}/{0}", 1, std::string("two"), "three"), "three/1/two/1");
    EXPECT_EQ(CompositeFormat::Format("× {0}", 3), "× 3");
    EXPECT_EQ(CompositeFormat::Format("{0:#,0} {1}", 12000u, true), "12,000 True");
    // The magnitude of this value does not fit a signed 64-bit integer, so it can't be formatted
    // by simply negating it.
    EXPECT_EQ(CompositeFormat::Format("{0}", std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
    EXPECT_EQ(CompositeFormat::Format("{0:#,0}", std::numeric_limits<std::uint64_t>::max()), "18,446,744,073,709,551,615");
    // Negative hexadecimal shows the two's complement at the argument's own width: eight digits
    // for 32 bits, two for 8. Widening to 64 bits first would print sixteen.
    EXPECT_EQ(CompositeFormat::Format("{0:X}", std::int32_t{-1}), "FFFFFFFF");
    EXPECT_EQ(CompositeFormat::Format("{0:X}", std::int8_t{-2}), "FE");
    // A format means nothing to a text; alignment still pads it.
    EXPECT_EQ(CompositeFormat::Format("{0:#,0}|{0,4}|", "ab"), "ab|  ab|");
    // Width counts characters, not bytes: the sign takes three bytes in UTF-8, so counting bytes
    // would leave no padding at all.
    EXPECT_EQ(CompositeFormat::Format("{0,3}", "瓦"), "  瓦");
}

TEST(CompositeFormatTest, BracesAreEscapedByDoubling) {
    // Read from the left, the first two braces give one literal brace, {0} gives 5, and the last
    // two close the text.
    EXPECT_EQ(CompositeFormat::Format("{{{0}}}", 5), "{5}");
    EXPECT_EQ(CompositeFormat::Format("no items {{}}"), "no items {}");
    EXPECT_EQ(CompositeFormat::Format(""), "");
}

// Each format meets one double, so {1} fails for want of a second argument and {0:D2} because D
// takes whole numbers only. The two long numbers check that a huge index or width is refused
// rather than acted on.
TEST(CompositeFormatTest, MalformedFormatsAreInvalidArguments) {
    for (const char* bad : {"{", "{0", "{x}", "}", "a } b", "{1}", "{0:D2}", "{0,}", "{0:{}", "{0:Q3}", "{99999999}",
                            "{0,99999999}"}) {
        EXPECT_THROW(CompositeFormat::Format(bad, 1.5), std::invalid_argument) << bad;
    }
    EXPECT_THROW(CompositeFormat::Format("{0}"), std::invalid_argument);
}

TEST(CompositeFormatTest, FormatToReplacesTheBufferAndReusesItsStorage) {
    std::string buffer = "old text that is long enough to be on the heap";
    CompositeFormat::FormatTo(buffer, "{0:#,0}", 1234567);
    EXPECT_EQ(buffer, "1,234,567");
    // Taken after the first call, so the loop checks that later, shorter texts neither move nor
    // resize the storage.
    const char* storage = buffer.data();
    const std::size_t capacity = buffer.capacity();
    for (int ms = 0; ms < 130000; ms += 997) {
        // Splits milliseconds without a remainder operator for the seconds: for 129610, 129 whole
        // seconds less 2 * 60 leave 9, and 610 / 10 gives 61 hundredths.
        CompositeFormat::FormatTo(buffer, "{0}:{1:00}.{2:00}", ms / 60000, ms / 1000 - ms / 60000 * 60, ms % 1000 / 10);
        ASSERT_EQ(buffer.data(), storage);
        ASSERT_EQ(buffer.capacity(), capacity);
    }
    EXPECT_EQ(buffer, "2:09.61");  // 129,610 ms, the last step
    CompositeFormat::AppendTo(buffer, " +{0}", 1);
    EXPECT_EQ(buffer, "2:09.61 +1");
}

}  // namespace
