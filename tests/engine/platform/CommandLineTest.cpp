/*
 * Checks how command lines are read against declared flags and arguments. Each test declares what
 * it accepts, parses a small argv, and then asks for values or compares the error text. Declaring
 * comes before parsing, because anything undeclared is an error.
 */
#include <gtest/gtest.h>

#include "engine/platform/CommandLine.h"

using Engine::CommandLine;

namespace {

// The second argument says whether a flag takes a value: headless does not, seed does. It returns
// a new object, so one parse leaves nothing behind for the next.
CommandLine Flags() {
    CommandLine c;
    c.Declare("headless", false, "no window");
    c.Declare("seed", true, "random seed");
    return c;
}

TEST(CommandLineTest, DeclaredFlagsParseWithSeparateOrInlineValues) {
    CommandLine c = Flags();
    const char* argv[] = {"x", "--headless", "--seed", "42"};
    c.Parse(4, argv);
    EXPECT_TRUE(c.Has("headless"));
    EXPECT_EQ(c.Number("seed", 0), 42);
    CommandLine d = Flags();
    const char* argv2[] = {"x", "--seed=7"};
    d.Parse(2, argv2);
    EXPECT_EQ(d.Number("seed", 0), 7);
    EXPECT_FALSE(d.Has("headless"));
}

TEST(CommandLineTest, BadArgumentsAreClearErrors) {
    struct Case {
        std::vector<const char*> argv;
        const char* message;
    };
    // A word starting with two dashes is not taken as a value, so "--seed --headless" counts as a
    // missing value.
    const Case cases[] = {
        {{"x", "--fast"}, "unknown flag '--fast'"},
        {{"x", "--seed"}, "flag '--seed' needs a value"},
        {{"x", "--seed", "--headless"}, "flag '--seed' needs a value"},
        {{"x", "--headless=1"}, "flag '--headless' takes no value"},
        {{"x", "stray"}, "unexpected argument 'stray'"},
    };
    for (const Case& k : cases) {
        CommandLine c = Flags();
        try {
            c.Parse(static_cast<int>(k.argv.size()), k.argv.data());
            // Records a failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << "accepted " << k.message;
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(std::string(e.what()), k.message);
        }
    }
    CommandLine c = Flags();
    const char* argv[] = {"x", "--seed", "abc"};
    // Parsing keeps the value as text and accepts "abc"; the error comes when it is asked for as a
    // number.
    c.Parse(3, argv);
    EXPECT_THROW(c.Number("seed", 0), std::invalid_argument);
}

TEST(CommandLineTest, DeclaredArgumentsAreTakenInOrderUpToTheirCount) {
    CommandLine c = Flags();
    c.DeclareArguments(1, "FILE", "the input, - for standard input");
    // The flag after the argument shows that arguments do not end the flags.
    const char* argv[] = {"x", "--seed", "-", "-", "--headless"};
    c.Parse(5, argv);
    // The lone "-" after a flag that takes a value is that value; the next is the argument.
    EXPECT_EQ(c.ValueOr("seed", ""), "-");
    ASSERT_EQ(c.arguments().size(), 1u);
    EXPECT_EQ(c.arguments()[0], "-");
    EXPECT_TRUE(c.Has("headless"));
    EXPECT_NE(c.Usage("x").find("[FILE]"), std::string::npos);

    CommandLine d = Flags();
    d.DeclareArguments(1, "FILE", "the input");
    const char* two[] = {"x", "a.run", "b.run"};
    try {
        d.Parse(3, two);
        ADD_FAILURE() << "accepted two files";
    } catch (const std::invalid_argument& e) {
        // The first file uses up the declared count of one, so the error names the second.
        EXPECT_STREQ(e.what(), "unexpected argument 'b.run'");
    }
}

}  // namespace
