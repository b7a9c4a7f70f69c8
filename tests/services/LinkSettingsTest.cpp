/*
 * Checks how link settings are put together from built-in defaults, the content file
 * Settings/Links.json and the user's config file, with later sources overriding earlier ones key
 * by key. Each test writes its JSON into a scratch directory, mounts it as content or names it
 * through an environment variable, and then calls Load, Reload or Apply. Bad input has to be
 * logged and leave the earlier value in place. Mounts, cached resources and environment variables
 * are process-wide, so the fixture and ScopedEnv put them back after each test.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "services/LinkSettings.h"

namespace fs = std::filesystem;
using Quillmoor::LinkSettings;

namespace {

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::optional<std::string>& value) : _name(name) {
        // The old value is copied into a string before the change, because a pointer from getenv
        // may no longer be valid after setenv.
        if (const char* old = std::getenv(name)) _old = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    // Objects on the same variable nest: they are destroyed in reverse order, so each one restores
    // the value the one before it had set.
    ~ScopedEnv() {
        if (_old)
            setenv(_name, _old->c_str(), 1);
        else
            unsetenv(_name);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char* _name;
    // Empty when the variable was not set. The destructor then unsets it, since a variable set to
    // an empty string is not the same as an absent one.
    std::optional<std::string> _old;
};

// Gives each test a scratch directory with a content folder that stays unmounted until
// MountContent is called. Tests that never call it read the game's own content file.
class LinkSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("vornik-links-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
               std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "content" / "Settings");
    }
    void TearDown() override {
        if (mounted) Engine::Resources::Unmount((dir / "content").string());
        // Drops the cached Links.json, so a later test does not get this test's content after its
        // file is gone.
        Engine::Resources::Clear();
        fs::remove_all(dir);
    }

    // Creates missing parent folders and replaces an existing file, which lets a loop rewrite the
    // same user.json for each case.
    void Write(const fs::path& path, const std::string& text) {
        fs::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary);
        out << text;
    }
    // The build's file, replaced for this test by one mounted above the content.
    void MountContent(const std::string& json) {
        Write(dir / "content" / "Settings" / "Links.json", json);
        // A failed assertion returns from this helper only; the flag then stays false and TearDown
        // does not unmount what was never mounted.
        ASSERT_TRUE(Engine::Resources::Mount((dir / "content").string()));
        mounted = true;
        // Loads are cached for the run; this test's file must be read afresh.
        Engine::Resources::Clear();
    }

    fs::path dir;
    bool mounted = false;
};

TEST_F(LinkSettingsTest, ShippedContentFileGivesTheBuildsAddresses) {
    // Names a file that does not exist, so the settings of whoever runs the tests cannot change
    // the result.
    ScopedEnv config("VORNIK_CONFIG", (dir / "none.json").string());
    Engine::LogCapture log;
    LinkSettings links = LinkSettings::Load();
    EXPECT_EQ(links.shareUrl(), "https://twitter.com");
    EXPECT_EQ(links.storeUrl(), "https://play.google.com");
    EXPECT_EQ(links.developerId(), "Quillmoor");
    EXPECT_TRUE(links.siteUrl().starts_with("https://"));
    EXPECT_EQ(links.boardUrl(), "http://127.0.0.1:8080") << "the server `make board` starts";
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0);
}

TEST_F(LinkSettingsTest, TheOnlineBoardIsMovedOrTurnedOffByTheConfigFile) {
    struct Case {
        const char* json;
        const char* board;
        // The expected number of warnings: a refused address gives exactly one, while turning the
        // board off with an empty address is a valid choice and gives none.
        int warnings;
    } cases[] = {
        {R"({"boardUrl": "https://boards.test/api/"})", "https://boards.test/api", 0},
        {R"({"boardUrl": ""})", "", 0},                                   // off: the game plays offline
        {R"({"boardUrl": "boards.test"})", "http://127.0.0.1:8080", 1},   // no scheme: refused
        {R"({"boardUrl": "https://b.test/?x=1"})", "http://127.0.0.1:8080", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        Write(dir / "user.json", c.json);
        ScopedEnv config("VORNIK_CONFIG", (dir / "user.json").string());
        Engine::LogCapture log;
        LinkSettings links = LinkSettings::Load();
        EXPECT_EQ(links.boardUrl(), c.board);
        EXPECT_EQ(log.Count(Engine::LogLevel::Warning), c.warnings);
    }
}

// The user file replaces storeUrl and developerId, while shareUrl and siteUrl come through from
// the content file. The unrelated key volume is passed over, so the file can hold other settings
// too.
TEST_F(LinkSettingsTest, ConfigFileOverridesKeyByKey) {
    MountContent(R"({"shareUrl": "https://share.test", "storeUrl": "https://store.test",
                     "siteUrl": "https://site.test", "developerId": "Maker"})");
    Write(dir / "user.json", R"({"storeUrl": "https://mirror.test/", "volume": 3, "developerId": "Other"})");
    ScopedEnv config("VORNIK_CONFIG", (dir / "user.json").string());

    LinkSettings links = LinkSettings::Load();
    EXPECT_EQ(links.shareUrl(), "https://share.test");
    EXPECT_EQ(links.storeUrl(), "https://mirror.test");  // trailing slash dropped: paths are appended
    EXPECT_EQ(links.siteUrl(), "https://site.test");
    EXPECT_EQ(links.developerId(), "Other");
    EXPECT_EQ(links.PrivacyPolicyUrl(), "https://site.test/PrivacyPolicy/top.html");

    // Load returns a fresh object, while Current hands out a shared one that follows a change of
    // file only after Reload.
    LinkSettings::Reload();
    EXPECT_EQ(LinkSettings::Current().storeUrl(), "https://mirror.test");
    // Set on top of the earlier ScopedEnv for the same variable. With no user file to read, the
    // store address falls back to the content file's value.
    ScopedEnv none("VORNIK_CONFIG", (dir / "missing.json").string());
    LinkSettings::Reload();
    EXPECT_EQ(LinkSettings::Current().storeUrl(), "https://store.test");
}

TEST_F(LinkSettingsTest, MalformedConfigIsReportedAndTheEarlierValuesStay) {
    MountContent(R"({"shareUrl": "https://share.test", "developerId": "Maker"})");
    // The share address stands before the syntax error, so this also checks that nothing is taken
    // from a document that does not parse as a whole.
    Write(dir / "broken.json", R"({"shareUrl": "https://evil.test", )");
    ScopedEnv config("VORNIK_CONFIG", (dir / "broken.json").string());

    Engine::LogCapture log;
    LinkSettings links = LinkSettings::Load();
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, (dir / "broken.json").string()));
    EXPECT_EQ(links.shareUrl(), "https://share.test");
    EXPECT_EQ(links.developerId(), "Maker");
    // Neither file gives a usable storeUrl, so the built-in default is what remains.
    EXPECT_EQ(links.storeUrl(), LinkSettings::kDefaultStoreUrl);
}

TEST_F(LinkSettingsTest, ValueOfTheWrongTypeIsSkippedAlone) {
    LinkSettings links;
    Engine::LogCapture log;
    // Apply returns true although siteUrl was skipped: one bad value does not fail the document.
    // It returns false further down, where the top level is an array and no key can be read.
    EXPECT_TRUE(links.Apply(R"({"siteUrl": 42, "developerId": "Kept"})", "test.json"));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "test.json"));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "siteUrl"));
    EXPECT_EQ(links.siteUrl(), LinkSettings::kDefaultSiteUrl);
    EXPECT_EQ(links.developerId(), "Kept");

    EXPECT_FALSE(links.Apply("[1, 2]", "array.json"));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "array.json"));
    EXPECT_EQ(links.developerId(), "Kept");
}

// The search order is VORNIK_CONFIG, then an absolute XDG_CONFIG_HOME, then .config under HOME.
// The inner scopes undo their variable before the next case sets it.
TEST_F(LinkSettingsTest, ConfigFileLocation) {
    {
        ScopedEnv config("VORNIK_CONFIG", (dir / "named.json").string());
        ScopedEnv xdg("XDG_CONFIG_HOME", "/somewhere");
        EXPECT_EQ(LinkSettings::ConfigFilePath(), dir / "named.json");
    }
    // Has to be unset for the rest of the test, since a named file would win over both
    // directories.
    ScopedEnv config("VORNIK_CONFIG", std::nullopt);
    ScopedEnv home("HOME", "/home/player");
    {
        ScopedEnv xdg("XDG_CONFIG_HOME", "/xdg/config");
        EXPECT_EQ(LinkSettings::ConfigFilePath(), fs::path("/xdg/config/vornik/settings.json"));
    }
    {
        // A relative XDG directory is not to be used.
        ScopedEnv xdg("XDG_CONFIG_HOME", "relative");
        EXPECT_EQ(LinkSettings::ConfigFilePath(), fs::path("/home/player/.config/vornik/settings.json"));
    }
    ScopedEnv xdg("XDG_CONFIG_HOME", std::nullopt);
    EXPECT_EQ(LinkSettings::ConfigFilePath(), fs::path("/home/player/.config/vornik/settings.json"));
}

TEST_F(LinkSettingsTest, AnAddressWithoutSchemeAndHostIsRefusedWithAWarningAndTheEarlierOneStays) {
    // One address for each ground of refusal: no host, no scheme, a scheme other than http or
    // https, white space in the host or path, a query, a fragment, and user information before the
    // host.
    const char* refused[] = {"http://", "https://", "store.test", "ftp://store.test", "https://store .test",
                             "https://store.test/a b", "https://store.test/?id=1", "https://store.test/#x",
                             "https://user@store.test", "https://\tstore.test"};
    for (const char* url : refused) {
        SCOPED_TRACE(url);
        LinkSettings links;
        Engine::LogCapture log;
        // Built through the JSON library so that the tab is escaped and the document stays valid.
        // The refusal then comes from the address check and not from the parser.
        nlohmann::json doc = {{"storeUrl", url}};
        EXPECT_TRUE(links.Apply(doc.dump(), "user.json"));
        EXPECT_EQ(links.storeUrl(), LinkSettings::kDefaultStoreUrl);
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "storeUrl"));
        // The setter applies the same check but tells the caller by returning false, where Apply
        // only logs and goes on.
        EXPECT_FALSE(links.SetShareUrl(url));
        EXPECT_EQ(links.shareUrl(), LinkSettings::kDefaultShareUrl);
    }
    LinkSettings links;
    // A port and a base path are allowed; only the slash at the end is dropped.
    EXPECT_TRUE(links.SetStoreUrl("https://mirror.test:8443/base/"));
    EXPECT_EQ(links.storeUrl(), "https://mirror.test:8443/base");
}

TEST_F(LinkSettingsTest, AConfigPathNamingADirectoryIsReported) {
    fs::create_directories(dir / "settings.json");
    ScopedEnv config("VORNIK_CONFIG", (dir / "settings.json").string());
    Engine::LogCapture log;
    LinkSettings links = LinkSettings::Load();
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, (dir / "settings.json").string()));
    // The message has to say that the path is a directory, so the user can tell this case from a
    // file with broken JSON.
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "directory"));
    EXPECT_EQ(links.storeUrl(), "https://play.google.com");
}

}  // namespace
