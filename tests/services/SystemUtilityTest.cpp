/*
 * Checks SystemUtility's character filter, enum counting and link opening, then the default opener
 * behind UrlOpener. The link tests install a handler that records addresses, so no browser starts
 * and a refused address shows as an empty list. The last fixture clears that handler and lets a
 * real process run a script found through PATH, then reads back what the script wrote. The
 * handler, the environment and the link settings belong to the whole process, so changes to them
 * have to be undone in TearDown.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "services/AudioType.h"
#include "services/LinkSettings.h"
#include "services/SystemUtility.h"
#include "services/UrlOpener.h"
#include "ui/CanvasType.h"

using namespace Quillmoor;

namespace {

// Gaps and a negative value: the count must be 4, where the last value plus one would give 201.
enum class Sparse { A = -3, B = 0, C = 7, D = 200 };
enum Plain { PlainOne, PlainTwo };

TEST(SystemUtilityTest, ValidateInputKeepsAsciiLettersAndDigitsOnly) {
    struct Case {
        char16_t input;
        bool kept;
    };
    // The refused characters include the direct neighbours of the ASCII ranges: '/' and ':' around
    // the digits, '@' and '[' around the capitals, the backtick and '{' around the small letters.
    // A bound that is off by one therefore fails here. The fullwidth 7 and the accented letter
    // catch a check that accepts digits or letters from all of Unicode.
    const Case cases[] = {
        {u'a', true},  {u'Z', true},  {u'7', true},  {u'0', true},  {u'z', true},  {u'A', true},
        {u'-', false}, {u'é', false}, {u' ', false}, {u'\0', false}, {u'@', false}, {u'[', false},
        {u'`', false}, {u'{', false}, {u'/', false}, {u':', false}, {u'７', false},
        {char16_t(0xD83D), false},  // high half of a surrogate pair
        {char16_t(0xDE00), false},  // low half
    };
    for (const Case& c : cases) {
        char16_t expected = c.kept ? c.input : u'\0';
        EXPECT_EQ(SystemUtility::ValidateInput(u"abc", 1, c.input), expected) << "char " << int(c.input);
    }
}

TEST(SystemUtilityTest, ValidateInputIgnoresTextAndIndex) {
    // Index -5 lies before the empty text and 99 far past the five dashes, so only the character
    // can decide the result.
    EXPECT_EQ(SystemUtility::ValidateInput(u"", -5, u'q'), u'q');
    EXPECT_EQ(SystemUtility::ValidateInput(u"-----", 99, u'-'), u'\0');
}

TEST(SystemUtilityTest, EnumElementCountCountsNamedMembers) {
    // These numbers are checked while compiling, so adding a member to either project enum stops
    // the build until its count here is raised.
    static_assert(SystemUtility::GetEnumElementCount<CanvasType>() == 7);
    static_assert(SystemUtility::GetEnumElementCount<AudioType>() == 3);
    static_assert(SystemUtility::GetEnumElementCount<Sparse>() == 4);
    static_assert(SystemUtility::GetEnumElementCount<Plain>() == 2);
    EXPECT_EQ(SystemUtility::GetEnumElementCount<CanvasType>(), 7);
}

class OpenUrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The handler holds a pointer to this fixture, so it must not stay installed after the
        // test; TearDown replaces it. Returning true reports the address as opened.
        UrlOpener::SetHandler([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    void TearDown() override {
        UrlOpener::SetHandler({});
        unsetenv("VORNIK_SITE_URL");
        unsetenv("VORNIK_CONFIG");
        // Reload comes after both variables are unset, so the settings of a test's temporary file
        // do not carry over into later tests.
        LinkSettings::Reload();
    }
    std::vector<std::string> opened;
};

TEST_F(OpenUrlTest, WebAddressIsHandedOnWhole) {
    // Covers escapes and shell characters, an upper-case scheme with a port, an IPv6 host, and a
    // query directly after the host. The comparison is exact, so even lowering the case of the
    // scheme would fail.
    for (const char* url : {"https://example.test/a%20b;c'd?x=1&y=2#top", "HTTP://Example.test:8080",
                            "https://[2001:db8::1]/x", "http://example.test?q=(1)"}) {
        opened.clear();
        SystemUtility::OpenURL(url);
        // ASSERT leaves the test at once when nothing was recorded, so opened[0] below is never
        // read from an empty list.
        ASSERT_EQ(opened.size(), 1u) << url;
        EXPECT_EQ(opened[0], url);
    }
}

TEST_F(OpenUrlTest, AnythingButAnHttpAddressWithAHostInPrintableAsciiIsRefused) {
    // A hex escape takes in every hex digit that follows it: "\x01x" ends at the x, but a letter
    // from a to f there would become part of the character.
    const char* refused[] = {
        "file:///etc/passwd", "/usr/bin/xterm", "javascript:alert(1)", "", "https://", "http://", "app.desktop",
        "http:///path",                       // no host
        "https://example.test/a b",           // whitespace
        " https://example.test",              // leading whitespace
        "https://exa mple.test",              // a space in the host
        "https://example.test/\x01x",         // a control character
        "https://example.test/\nSet-Cookie",  // a line break
        "https://example.test/\xc3\xa9",      // raw UTF-8, not encoded
        "https://user@evil.test/",            // a user name before the host
        "https://example.test:99999/",        // port out of range
        "https://example.test:/",             // empty port
        "https://-example.test/",             // malformed host
        "https://example.test/%zz",           // a broken escape
        "https://example.test/<script>",      // a character that must be encoded
    };
    Engine::LogCapture log;
    for (const char* url : refused) SystemUtility::OpenURL(url);
    // The message after << is built only when the check fails, that is when the list has an entry,
    // so front() is not called on an empty one.
    EXPECT_TRUE(opened.empty()) << opened.front();
    // One warning for each refused address, neither silent nor reported twice.
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning), static_cast<int>(std::size(refused)));
}

TEST_F(OpenUrlTest, ThePrivacyPolicyComesFromTheLinkSettingsAlone) {
    // The process id keeps test programs running at the same time from sharing one file.
    const std::string config = (std::filesystem::temp_directory_path() /
                                ("vornik-privacy-" + std::to_string(getpid()) + ".json")).string();
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before Reload reads it.
    std::ofstream(config) << R"({"siteUrl": "https://maker.test/"})";
    setenv("VORNIK_CONFIG", config.c_str(), 1);
    // The environment variable of earlier builds is no second source.
    setenv("VORNIK_SITE_URL", "https://other.test", 1);
    LinkSettings::Reload();
    SystemUtility::OpenPrivacyPolicy();
    ASSERT_EQ(opened.size(), 1u);
    // The configured site address ends in a slash, and the result must have just one before
    // PrivacyPolicy.
    EXPECT_EQ(opened[0], "https://maker.test/PrivacyPolicy/top.html");
    EXPECT_EQ(SystemUtility::PrivacyPolicyUrl(), LinkSettings::Current().PrivacyPolicyUrl());
    std::filesystem::remove(config);
}

}  // namespace

namespace {

namespace fs = std::filesystem;

// The system opener, run for real with a stand-in "xdg-open" first on PATH
// that records its arguments: the address must arrive as one argument and no
// shell may ever interpret it.
class SystemOpenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("vornik-opener-" + std::to_string(getpid()));
        fs::create_directories(dir);
        std::ofstream script(dir / "xdg-open");
        // The script writes the argument count and the first argument on two lines to args.tmp,
        // then renames it to args. Once args exists it is complete, so the waiting test cannot
        // read half a record.
        script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"" << (dir / "args.tmp").string() << "\"\nmv \""
               << (dir / "args.tmp").string() << "\" \"" << (dir / "args").string() << "\"\n";
        // Closing flushes the script and must come before it is run, as Linux refuses to execute a
        // file still open for writing.
        script.close();
        fs::permissions(dir / "xdg-open", fs::perms::owner_all);
        const char* path = std::getenv("PATH");
        savedPath = path ? path : "";
        // The old PATH stays behind the new directory because the script itself needs to find mv.
        setenv("PATH", (dir.string() + ":" + savedPath).c_str(), 1);
        UrlOpener::SetHandler({});
    }
    void TearDown() override {
        setenv("PATH", savedPath.c_str(), 1);
        fs::remove_all(dir);
    }
    // The recorded arguments once the stand-in has run (bounded wait).
    std::vector<std::string> Recorded() {
        // The script runs in another process and may finish after Open returns. If it has not run
        // within ten seconds the file is missing, no lines are read, and the caller's size check
        // fails instead of hanging.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!fs::exists(dir / "args") && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        std::vector<std::string> lines;
        std::ifstream in(dir / "args");
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    fs::path dir;
    std::string savedPath;
};

TEST_F(SystemOpenerTest, AddressArrivesAsOneArgumentAndIsNeverRunByAShell) {
    std::string marker = (dir / "ran").string();
    // $IFS stands for a space to a shell, which an address may not hold.
    std::string url = "https://example.test/?q=a;touch$IFS" + marker + "&x=$(touch$IFS" + marker + ")";
    EXPECT_TRUE(UrlOpener::Open(url));
    auto lines = Recorded();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "1");
    EXPECT_EQ(lines[1], url);
    // Checked after the record has arrived, so the opener has already run; a shell would have
    // created the marker through the semicolon or the $( ) part.
    EXPECT_FALSE(fs::exists(marker));
}

}  // namespace
