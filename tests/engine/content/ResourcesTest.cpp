/*
 * Checks the content store from path to asset: how a path becomes a cache key, how mounted folders
 * and archives are searched, and when an asset is reused or loaded afresh. The fixture clears
 * world and cache around each test, but mounts outlast a test, so the tests that add one remove it
 * again. Where a cached asset would hide a change of mounts, they call Clear first.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "ContentFixture.h"
#include "engine/core/Log.h"

using namespace Engine;
using namespace ContentTest;

namespace {

class ResourcesTest : public ContentTestBase {};

TEST_F(ResourcesTest, PathsAreNormalisedAndEscapesRefused) {
    // Empty and "." segments drop out, and so does the extension of the last segment:
    // "Sounds//Se/./Hit.wav" becomes "Sounds/Se/Hit". A dot in a folder name or at the start of
    // the last name stays. A path is refused when nothing is left of it, when it climbs out with
    // "..", or when it holds a drive prefix or a backslash.
    const struct {
        const char* input;
        const char* expected;  // null: refused
    } cases[] = {
        {"Prefabs/KawaraBase", "Prefabs/KawaraBase"},
        {"Prefabs/KawaraBase.prefab", "Prefabs/KawaraBase"},
        {"/Prefabs/KawaraBase", "Prefabs/KawaraBase"},
        {"Sounds//Se/./Hit.wav", "Sounds/Se/Hit"},
        {"Kawara", "Kawara"},
        {"Dir.v2/Name", "Dir.v2/Name"},
        {".hidden", ".hidden"},
        {"", nullptr},
        {"/", nullptr},
        {"../secret", nullptr},
        {"Prefabs/../../etc/passwd", nullptr},
        {"C:/Windows/win.ini", nullptr},
        {"Prefabs\\Kawara", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        auto normal = Resources::NormalizePath(c.input);
        // The refused branch dereferences the optional only when its expectation fails, which is
        // when there is a value to print.
        if (c.expected)
            EXPECT_EQ(normal.value_or("(refused)"), c.expected);
        else
            EXPECT_FALSE(normal.has_value()) << *normal;
    }
}

TEST_F(ResourcesTest, TextLoadsByPathWithOrWithoutExtensionAndMissingIsNull) {
    auto hello = Resources::Load<TextAsset>("Text/Hello");
    ASSERT_TRUE(hello);
    EXPECT_EQ(hello->text(), "hello from the store\n");
    EXPECT_EQ(hello->bytes().size(), hello->text().size());
    EXPECT_EQ(hello->path(), "Text/Hello");
    // The leading slash and the extension are normalised away, so both spellings reach one key and
    // the pointers compare equal.
    EXPECT_EQ(Resources::Load<TextAsset>("/Text/Hello.txt"), hello) << "the same cache entry";
    EXPECT_EQ(Resources::PathOf(hello.get()), "Text/Hello");
    auto levels = Resources::Load<TextAsset>("Text/Levels");
    ASSERT_TRUE(levels);
    EXPECT_EQ(levels->text(), "{\"levels\": [1, 2, 3]}\n");
    EXPECT_TRUE(Resources::Exists<TextAsset>("Text/Hello"));
    EXPECT_FALSE(Resources::Exists<GameObject>("Text/Hello")) << "no template under that path";
    EXPECT_TRUE(Resources::Exists("Prefabs/Tile"));

    LogCapture log;
    // A missing asset is null and silent, unlike a refused path, which logs an error.
    EXPECT_EQ(Resources::Load<TextAsset>("Text/Missing"), nullptr);
    EXPECT_TRUE(log.entries().empty()) << "callers report missing content themselves";
}

TEST_F(ResourcesTest, PathsThatLeaveTheStoreReadNothing) {
    // A mounted folder with a file beside it, reachable only by walking up.
    const auto base = std::filesystem::temp_directory_path() / ("vornik-store-" + std::to_string(::getpid()));
    std::filesystem::create_directories(base / "store" / "Text");
    { std::ofstream(base / "Outside.txt") << "must stay unread"; }
    { std::ofstream(base / "store" / "Text" / "Inside.txt") << "inside"; }
    ASSERT_TRUE(Resources::Mount((base / "store").string()));
    // Shows that the mount itself works, so the nulls below come from the refused paths and not
    // from an unreadable folder.
    EXPECT_TRUE(Resources::Load<TextAsset>("Text/Inside"));
    for (const char* path : {"../Outside", "Text/../../Outside", "../Outside.txt"}) {
        SCOPED_TRACE(path);
        LogCapture log;
        EXPECT_EQ(Resources::Load<TextAsset>(path), nullptr);
        EXPECT_TRUE(log.Contains(LogLevel::Error, "refused content path"));
        EXPECT_FALSE(Resources::Exists(path));
        // Declared afresh for each path, so the check below sees only what this ReadFile call put
        // in it.
        std::string data;
        EXPECT_FALSE(Resources::ReadFile(path, data));
        EXPECT_TRUE(data.empty());
    }
    // Unmounted before the folder is deleted, so that later tests do not search a folder that is
    // gone.
    EXPECT_TRUE(Resources::Unmount((base / "store").string()));
    std::filesystem::remove_all(base);
}

TEST_F(ResourcesTest, EachAssetIsLoadedOncePerRunUntilCleared) {
    auto a = Resources::Load<GameObject>("Prefabs/Tile");
    auto b = Resources::Load<GameObject>("Prefabs/Tile");
    ASSERT_TRUE(a);
    EXPECT_EQ(a, b);
    // A Ref does not keep its object alive; it turns false once the object is gone, which makes it
    // a witness for the template's end.
    Ref<GameObject> tree = a.get();
    const int id = a->GetInstanceID();
    // With both handles dropped only the cache holds the template, so an unchanged instance id
    // proves it was kept and not rebuilt.
    a.reset();
    b.reset();
    EXPECT_EQ(Resources::Load<GameObject>("Prefabs/Tile")->GetInstanceID(), id);
    Resources::Clear();
    EXPECT_FALSE(tree) << "the template goes with the last handle";
    auto c = Resources::Load<GameObject>("Prefabs/Tile");
    ASSERT_TRUE(c);
    EXPECT_NE(c->GetInstanceID(), id);
    // A world reset deletes templates behind the cache's back: loaded again.
    World::Reset();
    auto d = Resources::Load<GameObject>("Prefabs/Tile");
    ASSERT_TRUE(d);
    EXPECT_NE(d->GetInstanceID(), id);
    EXPECT_TRUE(d->isTemplate());
}

TEST_F(ResourcesTest, AsyncLoadCompletesInALaterFrame) {
    auto request = Resources::LoadAsync<TextAsset>("Text/Hello");
    auto missing = Resources::LoadAsync<TextAsset>("Text/Missing");
    EXPECT_FALSE(request->isDone());
    EXPECT_EQ(request->asset(), nullptr);
    // One frame finishes both requests. The missing asset also counts as done, with a null result,
    // so a caller waiting for isDone is not left waiting.
    Frame();
    ASSERT_TRUE(request->isDone());
    EXPECT_TRUE(missing->isDone());
    EXPECT_EQ(missing->asset(), nullptr);
    EXPECT_EQ(request->assetAs<TextAsset>(), Resources::Load<TextAsset>("Text/Hello"));
    EXPECT_EQ(request->assetAs<GameObject>(), nullptr) << "viewed as another type";

    // Asked for during a frame: done in the next one, not in the same one.
    ResourceRequestPtr late;
    // The hook runs in every frame until removed, so the guard keeps it to one request. It
    // captures a local by reference and must be removed before the test returns.
    int token = World::Get().AddStageHook(FrameStage::Update, [&] {
        if (!late) late = Resources::LoadAsync<GameObject>("Prefabs/Tile");
    });
    Frame();
    World::Get().RemoveStageHook(token);
    ASSERT_TRUE(late);
    EXPECT_FALSE(late->isDone());
    Frame();
    EXPECT_TRUE(late->isDone());
    EXPECT_TRUE(late->assetAs<GameObject>());
}

TEST_F(ResourcesTest, LaterMountsOverrideEarlierOnesAndArchivesWork) {
    const std::string folder = VORNIK_SOURCE_DIR "/tests/data/Override";
    const std::string archive = VORNIK_SOURCE_DIR "/tests/data/Archive.zip";
    // No Clear is needed here: the fixture has just emptied the cache, so "Text/Hello" is first
    // loaded with the archive already on top.
    ASSERT_TRUE(Resources::Mount(archive));
    auto zipped = Resources::Load<TextAsset>("Text/Zipped");
    ASSERT_TRUE(zipped);
    EXPECT_EQ(zipped->text(), "from the archive\n");
    EXPECT_EQ(Resources::Load<TextAsset>("Text/Hello")->text(), "hello from the archive\n");
    ASSERT_TRUE(Resources::Mount(folder));
    // "Text/Hello" is cached from the archive by now; without this the next load would return that
    // copy and never look in the new folder.
    Resources::Clear();
    EXPECT_EQ(Resources::Load<TextAsset>("Text/Hello")->text(), "overridden\n");
    // The newest mount stands first in the search path, which is why its files win.
    EXPECT_EQ(Resources::SearchPath().front(), folder);
    EXPECT_TRUE(Resources::Unmount(folder));
    EXPECT_TRUE(Resources::Unmount(archive));
    Resources::Clear();
    EXPECT_EQ(Resources::Load<TextAsset>("Text/Hello")->text(), "hello from the store\n");
    LogCapture log;
    EXPECT_FALSE(Resources::Mount(VORNIK_SOURCE_DIR "/tests/data/NoSuchFolder"));
}

TEST_F(ResourcesTest, AMountOnTopWinsEvenWhenItsFileHasAnotherExtension) {
    // The base store has "Text/Hello" as a .txt; a folder on top offers the
    // same asset as .json, which the text loader would only try second.
    namespace fs = std::filesystem;
    fs::path top = fs::temp_directory_path() / ("vornik-mount-" + std::to_string(::getpid()));
    fs::create_directories(top / "Text");
    // The temporary stream closes at the end of this statement, so the file is complete on disk
    // before the folder is mounted.
    std::ofstream(top / "Text/Hello.json") << "\"from the top\"";
    ASSERT_TRUE(Resources::Mount(top.string()));
    Resources::Clear();
    auto text = Resources::Load<TextAsset>("Text/Hello");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), "\"from the top\"");
    EXPECT_TRUE(Resources::Unmount(top.string()));
    // Drops the asset read from the .json file, so the next load has to go back to the base
    // store's .txt.
    Resources::Clear();
    EXPECT_EQ(Resources::Load<TextAsset>("Text/Hello")->text(), "hello from the store\n");
    fs::remove_all(top);
}

}  // namespace
