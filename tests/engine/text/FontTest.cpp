/*
 * Checks font lookup by family, loading from a file or from memory, and the choice of a font for
 * each character. The two system fonts come from helpers that keep one shared object each, so
 * tests that alter fallbacks work on a fresh copy of the Latin face. A font that cannot be loaded
 * gives null and a log entry, while a wrong argument throws.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "TestFonts.h"
#include "engine/core/Log.h"

using namespace Engine;
using TextTest::FontFixture;
using TextTest::Japanese;
using TextTest::Latin;

namespace {

std::vector<std::uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class FontTest : public FontFixture {};

TEST_F(FontTest, FindSystemTakesOnlyTheFamilyAskedForAndSharesTheFace) {
    EXPECT_EQ(Japanese()->familyName(), "Noto Sans CJK JP");
    // Pointers are compared, so this also shows that a second lookup returns the same object
    // instead of loading the face again.
    EXPECT_EQ(Font::FindSystem("noto sans cjk jp"), Japanese()) << "family names compare without case";

    LogCapture log;
    EXPECT_EQ(Font::FindSystem("No Such Family Anywhere"), nullptr) << "a substitute family is not the one asked for";
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Font not found: no installed font of family \"No Such Family Anywhere\""));
}

TEST_F(FontTest, MemoryFontDrawsLikeTheSameFile) {
    auto fromMemory = Font::LoadMemory(ReadFile(Latin()->path()), Latin()->faceIndex());
    ASSERT_TRUE(fromMemory);
    // The id tells loaded fonts apart, not their contents: equal bytes still give a new id.
    EXPECT_NE(fromMemory->id(), Latin()->id());
    EXPECT_EQ(fromMemory->familyName(), Latin()->familyName());
    EXPECT_TRUE(fromMemory->path().empty());
    // The Latin face lacks 得, so the comparison covers a missing character too.
    for (char32_t c : {U'A', U'g', U'€', U'得'}) EXPECT_EQ(fromMemory->GlyphIndex(c), Latin()->GlyphIndex(c));
    EXPECT_EQ(fromMemory->lineHeight(20.0f), Latin()->lineHeight(20.0f));
}

TEST_F(FontTest, UnreadableFontsAreEmptyWithAnError) {
    struct Case {
        const char* name;
        std::shared_ptr<Font> (*load)();
    };
    const Case cases[] = {
        {"missing file", [] { return Font::LoadFile("/nonexistent/font.ttf"); }},
        {"not a font", [] { return Font::LoadMemory(std::vector<std::uint8_t>(512, 0x5A)); }},
        {"no bytes", [] { return Font::LoadMemory({}); }},
        {"face past the end", [] { return Font::LoadFile(Latin()->path(), 7); }},
    };
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_EQ(c.load(), nullptr) << c.name;
        EXPECT_EQ(log.Count(LogLevel::Error), 1) << c.name;
    }
    // A negative index throws, unlike index 7 above, which is only found to be wrong against the
    // file and is logged.
    EXPECT_THROW(Font::LoadFile(Latin()->path(), -1), std::invalid_argument);
}

TEST_F(FontTest, CharactersComeFromTheFirstFontOfTheChainThatHasThem) {
    auto latin = TextTest::FreshLatin();
    latin->AddFallback(Japanese());
    struct Case {
        char32_t c;
        const Font* expected;
    };
    // The accented é stays with the Latin face, because a fallback is used only for characters the
    // first font lacks.
    const Case cases[] = {{U'A', latin.get()}, {U'é', latin.get()}, {U'得', Japanese().get()}, {U'ア', Japanese().get()}};
    for (const Case& c : cases) {
        std::uint32_t glyph = 0;
        const Font& font = latin->ResolveCharacter(c.c, glyph);
        EXPECT_EQ(&font, c.expected) << std::hex << std::uint32_t(c.c);
        EXPECT_NE(glyph, 0u);
        // A glyph index has meaning only in the font that was returned, so it is checked against
        // that font and not the first of the chain.
        EXPECT_EQ(glyph, font.GlyphIndex(c.c));
    }
}

TEST_F(FontTest, WithoutAChainTheSystemsMatchDrawsTheCharacterUnlessSwitchedOff) {
    auto latin = TextTest::FreshLatin();
    std::uint32_t glyph = 0;
    const Font& system = latin->ResolveCharacter(U'猫', glyph);
    EXPECT_NE(&system, latin.get());
    EXPECT_NE(glyph, 0u);
    EXPECT_TRUE(system.HasCharacter(U'猫'));

    latin->SetSystemFallback(false);
    // Even when the search fails the result is a usable font reference, so callers must look at
    // the glyph index to notice it.
    EXPECT_EQ(&latin->ResolveCharacter(U'猫', glyph), latin.get());
    EXPECT_EQ(glyph, 0u) << "no font has it: the first font's .notdef";

    EXPECT_EQ(Font::FindSystemForCharacter(U'\U0010FFFD'), nullptr) << "a private-use character no font has";
}

TEST_F(FontTest, TheChainRejectsEmptyFontsAndLoops) {
    auto a = TextTest::FreshLatin();
    auto b = TextTest::FreshLatin();
    EXPECT_THROW(a->AddFallback(nullptr), std::invalid_argument);
    EXPECT_THROW(a->AddFallback(a), std::invalid_argument);
    a->AddFallback(b);
    // The first font already leads to the second, so this would close a loop. The sizes below show
    // that refused calls changed neither chain.
    EXPECT_THROW(b->AddFallback(a), std::invalid_argument);
    EXPECT_EQ(a->fallbacks().size(), 1u);
    EXPECT_TRUE(b->fallbacks().empty());
}

}  // namespace
