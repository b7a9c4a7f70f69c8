/*
 * Exercises the bundle side of the asset manager against files on disk: the manifest and its
 * dependency lists, bundle file names, downloads with dependencies, single assets taken out of
 * bundles, and the web requests underneath. The tests share a manager made in SetUp after the
 * fixture has reset the world, and drive unfinished work by stepping frames until a condition
 * holds or a frame limit runs out. A download with dependencies needs SetupAssetBundleManifest to
 * have run before it, while the single-asset tests work without that call.
 */
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "AssetFixture.h"
#include "core/GlobalDataManager.h"
#include "engine/content/TextAsset.h"
#include "engine/core/Log.h"

using namespace Quillmoor;
using Engine::GameObject;
using Engine::LogCapture;
using Engine::LogLevel;

namespace AssetTests {
namespace {

// Runs a download and notes how it ended.
Engine::Routine Download(AssetManager* manager, std::string path, bool* finished, std::string* fault) {
    // The outcome leaves through pointers because the routine can outlast the call that starts it,
    // so both variables must live until it ends. Catching here turns an exception into text:
    // finished set means success, a filled fault means failure, and neither means it is still
    // running.
    try {
        co_await manager->DownloadAssetBundleAsync(std::move(path));
        *finished = true;
    } catch (const std::exception& e) {
        *fault = e.what();
    }
}

class AssetBundleTest : public AssetFixture {
protected:
    void SetUp() override {
        // The base step resets the world, so the manager has to be created after it.
        AssetFixture::SetUp();
        manager = MakeAssetManager();
    }
    // Keeps the order of assetBundles() and any repeats, so a comparison with a list checks both
    // the sequence and the number of downloads.
    std::vector<std::string> DownloadedNames() const {
        std::vector<std::string> names;
        for (const auto& b : manager->assetBundles()) {
            const std::string& uri = b->webRequest()->uri();
            // The marker is 14 characters long, so a URI ending in
            // /AssetBundles/shared/base.bundle gives shared/base.bundle. The URI must contain the
            // marker.
            names.push_back(uri.substr(uri.find("/AssetBundles/") + 14));
        }
        return names;
    }
    AssetManager* manager = nullptr;
};

TEST_F(AssetBundleTest, AMissingManifestBundleWarnsAndLeavesTheManifestEmpty) {
    // Replaces the folder the fixture has just set, so that no manifest bundle can be found;
    // TearDown clears the path again.
    StreamingAssets::SetPath(kData + "/NoSuchFolder");
    LogCapture log;
    manager->SetupAssetBundleManifest();
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "AssetBudleが見つかりません"));
    EXPECT_EQ(manager->AssetBundleManifest(), nullptr);
}

TEST_F(AssetBundleTest, TheManifestListsEveryDependencyOnceEvenAcrossARing) {
    manager->SetupAssetBundleManifest();
    auto manifest = manager->AssetBundleManifest();
    ASSERT_NE(manifest, nullptr);
    // base is reached both from fire and through common, yet is listed once. common leads back to
    // fire, but a bundle does not appear in its own list.
    EXPECT_EQ(manifest->GetAllDependencies("effects/fire.bundle"),
              (std::vector<std::string>{"shared/common.bundle", "shared/base.bundle"}));
    EXPECT_EQ(manifest->GetAllDependencies("shared/common.bundle"),
              (std::vector<std::string>{"shared/base.bundle", "effects/fire.bundle"}));
    EXPECT_TRUE(manifest->GetAllDependencies("unknown.bundle").empty());
}

TEST_F(AssetBundleTest, BundleNamesAreLowerCaseWithTheBundleExtension) {
    struct Case {
        std::string given;
        std::string file;
    };
    // An extension is replaced and a missing one is added, while a name already in the right form
    // stays as it is. A name without a folder keeps the joining slash, so Fire becomes
    // /fire.bundle.
    for (const auto& c : std::vector<Case>{{"Effects/Fire.dat", "effects/fire.bundle"},
                                           {"Shared/Base", "shared/base.bundle"},
                                           {"shared/common.bundle", "shared/common.bundle"},
                                           {"Fire", "/fire.bundle"}})
        EXPECT_EQ(AssetManager::Bundle::BundleFileName(c.given), c.file) << c.given;
}

TEST_F(AssetBundleTest, ADownloadFetchesDependenciesFirstAndReportsEachBundle) {
    manager->SetupAssetBundleManifest();
    bool finished = false;
    std::string fault;
    Engine::Routines::Start(manager, Download(manager, "Effects/Fire.dat", &finished, &fault));
    EXPECT_FALSE(finished);
    // The limit is 30 frames instead of the default 10. Testing fault as well ends the wait early
    // on a failure, and its message is then printed.
    ASSERT_TRUE(FramesUntil([&] { return finished || !fault.empty(); }, 30)) << fault;
    ASSERT_TRUE(finished) << fault;
    // base comes once for common and once for fire itself; the ring back from
    // common to fire is not followed.
    EXPECT_EQ(DownloadedNames(), (std::vector<std::string>{"shared/base.bundle", "shared/common.bundle",
                                                           "shared/base.bundle", "effects/fire.bundle"}));
    // The requested bundle comes last because a bundle is added after everything it depends on.
    const auto& fire = manager->assetBundles().back();
    ASSERT_NE(fire->assetBundle(), nullptr);
    // Inside a bundle the asset goes by its full lower-case path with extension, not by the short
    // path used for the download.
    auto root = fire->assetBundle()->LoadAsset<GameObject>("assets/app/bundles/resources/effects/fire.prefab");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name(), "Fire");
    // The first dependency is common, which holds only base: its link back to fire was dropped, or
    // the count there would be 2.
    ASSERT_EQ(fire->dependencies().size(), 2u);
    EXPECT_EQ(fire->dependencies()[0]->dependencies().size(), 1u);
}

TEST_F(AssetBundleTest, ADownloadWithoutTheManifestFaults) {
    bool finished = false;
    std::string fault;
    Engine::Routines::Start(manager, Download(manager, "Effects/Fire.dat", &finished, &fault));
    // No frame is stepped in this test, so the fault must already be set when Start returns: the
    // routine fails before it first suspends.
    EXPECT_FALSE(finished);
    EXPECT_NE(fault.find("manifest"), std::string::npos) << fault;
}

TEST_F(AssetBundleTest, AnAssetLoadsFromItsBundleOnALaterFrame) {
    GlobalDataManager::CreateObject(nullptr);
    int completed = 0;
    manager->RequestLoad<GameObject>("Prefabs/Bundled", [&] { ++completed; });
    // A plain request for this path is already queued. The bundle routine has to switch that same
    // request over to the bundle, which the flag and the file URI below confirm before any frame
    // has run.
    Engine::Routines::Start(manager, manager->RequestLoadBundleAsync<GameObject>("Prefabs/Bundled"));
    auto request = manager->RequestLoad<GameObject>("Prefabs/Bundled");
    EXPECT_TRUE(request->isUseBundle);
    EXPECT_EQ(request->GetLoadPath(),
              "file:///" + StreamingAssets::path() + "/AssetBundles/prefabs/bundled.bundle");
    ASSERT_TRUE(FramesUntil([&] { return !manager->IsLoading(); }));
    ASSERT_NE(request->Get(), nullptr);
    EXPECT_EQ(request->Get()->name(), "BundledCrate");
    // Three calls share the request, but only the first passed a callback, so one completion is
    // expected.
    EXPECT_EQ(completed, 1);
}

TEST_F(AssetBundleTest, BundleFailuresEndTheRequestWithTheirError) {
    using Error = Asset<GameObject>::Error;
    struct Case {
        std::string path;
        Error error;
        // Only the path that leaves the bundle folder runs the error callback. The missing and the
        // broken file end in the same error without one, so a caller has to look at error() too.
        int errorCallbacks;
    };
    const std::vector<Case> cases = {
        {"Prefabs/Missing", Error::FileNotFound, 0},   // no bundle file
        {"Prefabs/Broken", Error::FileNotFound, 0},    // a file that is no archive
        {"../Secret", Error::FileNotFound, 1},         // would leave the bundle folder
    };
    int failed[3] = {0, 0, 0};
    std::vector<std::shared_ptr<Asset<GameObject>>> requests;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // The index is captured by value so that each callback keeps its own counter; the array
        // needs one slot for each case.
        auto r = manager->RequestLoad<GameObject>(cases[i].path, nullptr, [&failed, i] { ++failed[i]; });
        // Set before the first frame, while the request is still waiting, so that it loads from a
        // bundle instead of from the resources.
        r->isUseBundle = true;
        requests.push_back(r);
    }
    // The bundle is there, but holds no text asset under that name.
    auto text = manager->RequestLoad<Engine::TextAsset>("Prefabs/Bundled");
    text->isUseBundle = true;
    ASSERT_TRUE(FramesUntil([&] { return !manager->IsLoading(); }));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].path);
        EXPECT_EQ(requests[i]->error(), cases[i].error);
        EXPECT_EQ(failed[i], cases[i].errorCallbacks);
    }
    // The path is refused before a web request is created for it.
    EXPECT_EQ(requests[2]->webRequest(), nullptr);
    EXPECT_EQ(text->error(), Asset<Engine::TextAsset>::Error::InvalidCast);
}

TEST_F(AssetBundleTest, WebRequestsServeOnlyLocalFilesWithoutChecksums) {
    const std::string good = StreamingAssets::AssetBundleUri("shared/base.bundle");
    auto ok = AssetBundleWebRequest::GetAssetBundle(good, 0);
    // The second argument is a checksum. A value other than 0 makes even a readable local file
    // fail.
    auto checked = AssetBundleWebRequest::GetAssetBundle(good, 1234);
    auto remote = AssetBundleWebRequest::GetAssetBundle("https://example.invalid/base.bundle", 0);
    for (auto* r : {ok.get(), checked.get(), remote.get()}) r->SendWebRequest();
    // Sending does not finish the request on the spot; the single frame that follows completes it,
    // and the two failing ones as well.
    EXPECT_FALSE(ok->isDone());
    Frame();
    for (auto* r : {ok.get(), checked.get(), remote.get()}) EXPECT_TRUE(r->isDone());
    EXPECT_NE(ok->assetBundle(), nullptr);
    EXPECT_TRUE(ok->error().empty());
    EXPECT_EQ(checked->assetBundle(), nullptr);
    EXPECT_FALSE(checked->error().empty());
    EXPECT_EQ(remote->assetBundle(), nullptr);
    EXPECT_FALSE(remote->error().empty());
}

}  // namespace
}  // namespace AssetTests
