/*
 * Tests three steps of text lookup: reducing a locale name or the process environment to a
 * language code, picking the text table for that language, and finding a text by its key. The
 * language tests change state shared by the whole process, so they put it back, through ScopedEnv
 * for variables or by clearing the override. The table tests run on a fixture whose Use() swaps
 * the mounted folder and the device language and drops cached tables, so a test can switch content
 * midway. The last test parses its tables from literals instead.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>

#include "TextFixture.h"
#include "engine/core/Log.h"
#include "ui/SystemLanguage.h"
#include "ui/TextData.h"

using Quillmoor::Language;
using Quillmoor::SystemLanguage;
using Quillmoor::TextData;

namespace {

TEST(SystemLanguageTest, LanguageCodeOfALocaleName) {
    struct Case {
        const char* locale;
        const char* code;
    };
    // The code is the leading run of letters in lower case, so "JA_JP" gives "ja" and "ast_ES"
    // keeps three letters. The neutral locales "C" and "POSIX" give an empty code, and so does
    // "e1_US", because a digit spoils the language part.
    for (const Case& c : {Case{"ja_JP.UTF-8", "ja"}, Case{"en_US", "en"}, Case{"ko", "ko"}, Case{"ko_KR.eucKR", "ko"},
                          Case{"fr_FR@euro", "fr"}, Case{"en-GB", "en"}, Case{"JA_JP", "ja"}, Case{"ast_ES", "ast"},
                          Case{"C", ""}, Case{"C.UTF-8", ""}, Case{"POSIX", ""}, Case{"", ""}, Case{"e1_US", ""}}) {
        EXPECT_EQ(SystemLanguage::FromLocale(c.locale), c.code) << c.locale;
    }
}

// Sets or unsets an environment variable for one test and puts it back.
class ScopedEnv {
public:
    // Copies the old value into a string first, since setenv may invalidate the pointer getenv
    // returned. The name is kept as a bare pointer and must outlive the guard; the callers pass
    // literals.
    ScopedEnv(const char* name, const char* value) : _name(name) {
        if (const char* old = std::getenv(name)) _old = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // An empty _old means the variable did not exist before, which differs from existing with the
    // value "", so it is unset and not set to an empty string.
    ~ScopedEnv() {
        if (_old)
            setenv(_name, _old->c_str(), 1);
        else
            unsetenv(_name);
    }

private:
    const char* _name;
    std::optional<std::string> _old;
};

TEST(SystemLanguageTest, LocaleVariablesInTheCLibrarysOrder) {
    // LC_ALL is cleared first because it outranks the other two, and a value from the machine
    // running the tests would decide the result.
    ScopedEnv all("LC_ALL", nullptr), messages("LC_MESSAGES", "ko_KR.UTF-8"), lang("LANG", "ja_JP.UTF-8");
    EXPECT_EQ(SystemLanguage::DetectFromEnvironment(), "ko");
    {
        ScopedEnv override("LC_ALL", "fr_FR");
        EXPECT_EQ(SystemLanguage::DetectFromEnvironment(), "fr");
    }
    {
        // An empty variable counts as unset, so detection moves on from LC_MESSAGES to LANG and
        // gives "ja".
        ScopedEnv empty("LC_MESSAGES", "");
        EXPECT_EQ(SystemLanguage::DetectFromEnvironment(), "ja");
    }
    // These guards nest over the earlier ones for the same names. Destruction runs in reverse, so
    // LC_MESSAGES returns to "ko_KR.UTF-8" first and then to its value from before the test.
    ScopedEnv none("LC_MESSAGES", nullptr), noLang("LANG", nullptr);
    EXPECT_EQ(SystemLanguage::DetectFromEnvironment(), "");
}

TEST(SystemLanguageTest, TheProgramsOverrideWinsUntilCleared) {
    // The detected code depends on the machine, so it is recorded here and compared at the end.
    const std::string detected = SystemLanguage::Current();
    SystemLanguage::SetOverride("en");
    EXPECT_EQ(SystemLanguage::Current(), "en");
    // An override is reduced like a locale name, so "ko_KR" reads back as "ko".
    SystemLanguage::SetOverride("ko_KR");
    EXPECT_EQ(SystemLanguage::Current(), "ko");
    SystemLanguage::ClearOverride();
    EXPECT_EQ(SystemLanguage::Current(), detected);
}

TEST(TextDataLanguageTest, LanguageCodes) {
    EXPECT_EQ(TextData::GetLanguageString(Language::Ja), "ja");
    EXPECT_EQ(TextData::GetLanguageString(Language::En), "en");
    // Ko is accepted and does not throw, but it shares the code "ja". A device set to "ko" is a
    // different path and ends at Language::En, as the table tests below show.
    EXPECT_EQ(TextData::GetLanguageString(Language::Ko), "ja");
    EXPECT_THROW(TextData::GetLanguageString(static_cast<Language>(3)), std::invalid_argument);
    EXPECT_THROW(TextData::GetLanguageString(static_cast<Language>(-1)), std::invalid_argument);
}

using TextDataTest = TextTests::TextFixture;

TEST_F(TextDataTest, DeviceLanguagePicksTheTable) {
    struct Case {
        const char* device;
        Language language;
        const char* close;
    };
    // Korean reads English; French and anything unknown read Japanese.
    for (const Case& c : {Case{"ja", Language::Ja, "とじる"}, Case{"en", Language::En, "Close"},
                          Case{"ko", Language::En, "Close"}, Case{"fr", Language::Ja, "とじる"},
                          Case{"C", Language::Ja, "とじる"}}) {
        // Use() also clears the table cache, so a row cannot read the table left by the row before
        // it.
        Use("Game", c.device);
        EXPECT_EQ(TextData::GetCurrentLanguage(), c.language) << c.device;
        EXPECT_EQ(TextData::Get("System.Close"), c.close) << c.device;
    }
    // The language string names the table in use, not the device: "ko" in, "en" out.
    Use("Game", "ko");
    EXPECT_EQ(TextData::GetCurrentLanguageString(), "en");
    EXPECT_EQ(TextData::GetCurrentTextData()->language, Language::En);
}

TEST_F(TextDataTest, LooksUpExactKeysAndTheFirstOfTwoEntries) {
    EXPECT_EQ(TextData::Get("Test.Twice"), "first");
    // The lower-case key is an entry of its own, so this would fail if lookup ignored case. The
    // next two lines show that neither case folding nor trimming is applied.
    EXPECT_EQ(TextData::Get("system.close"), "lower-case key");
    EXPECT_EQ(TextData::Get("SYSTEM.CLOSE"), "");
    EXPECT_EQ(TextData::Get("System.Close "), "");
    EXPECT_EQ(TextData::Get("No.Such.Key"), "");
    EXPECT_EQ(TextData::Get(""), "");
    EXPECT_EQ(TextData::Get("Game.RemainingTime"), "{0}:{1:00}.{2:00}");  // placeholders are the caller's
}

TEST_F(TextDataTest, TheTableIsReadOnceWithItsRecordFields) {
    const TextData* table = TextData::GetCurrentTextData();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->createSdfFontName, "NotoSansCJKjp-Regular SDF");
    EXPECT_EQ(table->baseSdf, "NotoSansCJKjp-Regular");
    EXPECT_EQ(table->language, Language::Ja);
    // Both entries of a repeated key stay in the list; first-wins applies to lookup alone. This
    // count and the index below depend on the test table's contents, so editing that table means
    // changing them too.
    ASSERT_EQ(table->textPairs.size(), 8u);
    EXPECT_EQ(table->textPairs[6].text, "second");  // kept in authored order
    EXPECT_EQ(TextData::GetCurrentTextData(), table);
    // The text handed out is the table's own, not a copy per call.
    EXPECT_EQ(&TextData::Get("System.Close"), &TextData::Get("System.Close"));
}

TEST_F(TextDataTest, MissingTablesGiveEmptyTextsSilently) {
    // The capture starts before Use(), so a message logged while looking for the table would be
    // caught as well.
    Engine::LogCapture log;
    Use("", "ja");
    EXPECT_EQ(TextData::GetCurrentTextData(), nullptr);
    EXPECT_EQ(TextData::Get("System.Close"), "");
    // A table that appears later is found then.
    Use("Game", "ja");
    EXPECT_EQ(TextData::Get("System.Close"), "とじる");
    EXPECT_TRUE(log.entries().empty());
}

TEST_F(TextDataTest, ABrokenTableIsReportedOnceAndReadsEmpty) {
    Engine::LogCapture log;
    Use("Broken", "ja");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(TextData::Get("System.Close"), "");
    // Three lookups give one error, so a failed load is not reported again on later reads.
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "Fonts/TextDataja"));
}

TEST(TextDataRecordTest, ParsesAndIndexesByHand) {
    auto table = TextData::Parse(R"({"textPairs": [{"key": "a", "text": "1"}, {"key": "a", "text": "2"}]})");
    ASSERT_NE(table->Find("a"), nullptr);
    EXPECT_EQ(*table->Find("a"), "1");
    EXPECT_EQ(table->Find("b"), nullptr);
    // The literal names no language, so the record keeps its default, Ja.
    EXPECT_EQ(table->language, Language::Ja);

    TextData edited = *table;
    // Inserting at the front moves the existing pairs one place along, so positions indexed
    // earlier no longer fit. Reindex() has to run before the next Find(), and "a" must still give
    // "1", the earlier of its two entries.
    edited.textPairs.insert(edited.textPairs.begin(), TextData::TextPair{"b", "0"});
    edited.Reindex();
    EXPECT_EQ(*edited.Find("a"), "1");
    EXPECT_EQ(*edited.Find("b"), "0");

    // A root that is not an object, or textPairs that is not an array, is refused with an
    // exception and not read as an empty table.
    EXPECT_THROW(TextData::Parse("[]"), std::invalid_argument);
    EXPECT_THROW(TextData::Parse(R"({"textPairs": {"key": "a"}})"), std::invalid_argument);
}

}  // namespace
