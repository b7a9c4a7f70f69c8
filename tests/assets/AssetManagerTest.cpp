/*
 * Checks how the asset manager keeps and shares requests for assets from the resources. Each path
 * string has one request, which Load fills at once and RequestLoad fills over later frames, and
 * further callers of the same path join it. The tests follow requests from waiting through in
 * flight to finished or failed, and compare what GetAsset, IsLoading, the counts and the callbacks
 * report on the way. Asynchronous cases move only when a test steps frames.
 */
#include <string>
#include <vector>

#include "AssetFixture.h"
#include "engine/content/TextAsset.h"
#include "engine/core/Log.h"

using namespace Quillmoor;
using Engine::GameObject;
using Engine::LogCapture;
using Engine::LogLevel;

namespace AssetTests {
namespace {

Engine::Routine WaitForBlock(AssetManager* m, bool* loaded) {
    // GetAsset gives null for a request that is still loading, so the flag turns true only if the
    // routine was resumed after the load had finished.
    co_await m->RequestLoadAsync<GameObject>("Prefabs/Block");
    *loaded = m->GetAsset<GameObject>("Prefabs/Block") != nullptr;
}

class AssetManagerTest : public AssetFixture {
protected:
    void SetUp() override {
        // Must run first, because it resets the world in which the manager is then created.
        AssetFixture::SetUp();
        manager = MakeAssetManager();
    }
    AssetManager* manager = nullptr;
};

TEST_F(AssetManagerTest, LoadingAPathTwiceGivesTheSameRequestAndCountsBothRequesters) {
    auto first = manager->Load<GameObject>("Prefabs/Block");
    auto second = manager->Load<GameObject>("Prefabs/Block");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    // The count goes up with every call for the path, although the asset is loaded only once.
    EXPECT_EQ(first->loadCount(), 2);
    ASSERT_NE(first->Get(), nullptr);
    EXPECT_EQ(first->Get()->name(), "Block");
    EXPECT_TRUE(first->IsCompleteLoad());
    EXPECT_FALSE(manager->IsLoading());
    // Finished requests stay in this collection, so its size says nothing about work in progress;
    // IsLoading is the test for that.
    EXPECT_EQ(manager->LoadingRequest().size(), 1u);
    EXPECT_EQ(manager->GetAsset<GameObject>("Prefabs/Block"), first);
}

TEST_F(AssetManagerTest, AMissingPathFailsQuietlyAndForGood) {
    LogCapture log;
    auto request = manager->Load<GameObject>("Prefabs/Nope");
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->Get(), nullptr);
    EXPECT_TRUE(request->IsError());
    EXPECT_EQ(request->error(), Asset<GameObject>::Error::FileNotFound);
    // A failed request counts as processed but not as loaded. Code that waits for the end of a
    // load needs the first check, and code that wants the asset needs the second.
    EXPECT_TRUE(request->IsCompleteLoadProcess());
    EXPECT_FALSE(request->IsCompleteLoad());
    // The failure is kept: asking again returns the same failed request and not a new attempt.
    EXPECT_EQ(manager->Load<GameObject>("Prefabs/Nope"), request);
    EXPECT_EQ(manager->GetAsset<GameObject>("Prefabs/Nope"), request);
    EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0);
}

TEST_F(AssetManagerTest, LoadPathsDropTheExtensionAndPutAFolderlessNameAtTheRoot) {
    struct Case {
        std::string path;
        std::string loadPath;
        std::string loadedName;
    };
    // The load path is folder, slash and name without extension. For Crate.json the folder is
    // empty but the slash remains, which gives /Crate.
    const std::vector<Case> cases = {
        {"Prefabs/Block", "Prefabs/Block", "Block"},
        {"Prefabs/Block.prefab", "Prefabs/Block", "Block"},
        {"Crate", "/Crate", "Crate"},
        {"Crate.json", "/Crate", "Crate"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto request = manager->Load<GameObject>(c.path);
        ASSERT_NE(request, nullptr);
        EXPECT_EQ(request->GetLoadPath(), c.loadPath);
        ASSERT_NE(request->Get(), nullptr);
        EXPECT_EQ(request->Get()->name(), c.loadedName);
    }
    // Same resource, separate requests: the keys differ.
    auto plain = manager->GetAsset<GameObject>("Prefabs/Block");
    // Requests are keyed by the path exactly as it was given, so the extension makes a second
    // entry. Both load Prefabs/Block and end up holding the same object.
    auto withExtension = manager->GetAsset<GameObject>("Prefabs/Block.prefab");
    EXPECT_NE(plain, withExtension);
    EXPECT_EQ(plain->Get(), withExtension->Get());
    EXPECT_EQ(manager->LoadingRequest().size(), cases.size());
}

TEST_F(AssetManagerTest, APathHeldAsAnotherTypeGivesNullButStillCountsTheRequester) {
    auto request = manager->RequestLoad<GameObject>("Prefabs/Block");
    EXPECT_EQ(manager->RequestLoad<Engine::TextAsset>("Prefabs/Block"), nullptr);
    // The mismatched call returned null but still added one: 1 from the first request, 2 here, and
    // 3 after the Load below.
    EXPECT_EQ(request->loadCount(), 2);
    EXPECT_EQ(manager->Load<Engine::TextAsset>("Prefabs/Block"), nullptr);
    EXPECT_EQ(request->loadCount(), 3);
    Frame();
    Frame();
    // An unfinished request would give null as well. The non-null result on the next line shows
    // that loading is over, so this null comes from the type alone.
    EXPECT_EQ(manager->GetAsset<Engine::TextAsset>("Prefabs/Block"), nullptr);
    EXPECT_NE(manager->GetAsset<GameObject>("Prefabs/Block"), nullptr);
}

TEST_F(AssetManagerTest, ARequestLoadsOverLaterFramesAndCallsEachCompletionOnceInOrder) {
    std::vector<std::string> calls;
    auto request = manager->RequestLoad<GameObject>(
        "Prefabs/Block", [&] { calls.push_back("first"); }, [&] { calls.push_back("error"); });
    // Joins the request made above and adds its callback to it; null is accepted in place of an
    // error callback.
    manager->RequestLoad<GameObject>("Prefabs/Block", [&] { calls.push_back("second"); }, nullptr);
    EXPECT_TRUE(manager->IsLoading());
    // RequestLoad only queues the work, so nothing is loaded until frames run.
    EXPECT_EQ(request->Get(), nullptr);
    Frame();
    // In flight: still loading, not yet visible as a finished request.
    EXPECT_NE(request->resourceRequest(), nullptr);
    EXPECT_EQ(manager->GetAsset<GameObject>("Prefabs/Block"), nullptr);
    ASSERT_TRUE(FramesUntil([&] { return !manager->IsLoading(); }));
    ASSERT_NE(request->Get(), nullptr);
    EXPECT_EQ(request->Get()->name(), "Block");
    EXPECT_EQ(manager->GetAsset<GameObject>("Prefabs/Block"), request);
    // Extra frames after completion would expose a callback that runs more than once.
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
}

TEST_F(AssetManagerTest, AnAsynchronousLoadOfAMissingPathEndsInErrorWithoutCallbacks) {
    int completed = 0, failed = 0;
    auto request = manager->RequestLoad<GameObject>("Prefabs/Nope", [&] { ++completed; }, [&] { ++failed; });
    ASSERT_TRUE(FramesUntil([&] { return !manager->IsLoading(); }));
    EXPECT_EQ(request->error(), Asset<GameObject>::Error::FileNotFound);
    EXPECT_EQ(manager->GetAsset<GameObject>("Prefabs/Nope"), request);
    // A missing path runs neither callback in an asynchronous load, so the caller learns of it
    // only from the request's error.
    EXPECT_EQ(completed + failed, 0);
}

TEST_F(AssetManagerTest, ASynchronousLoadDuringAnAsynchronousOneLeavesItToFinish) {
    int completed = 0;
    auto request = manager->RequestLoad<GameObject>("Prefabs/Block", [&] { ++completed; }, nullptr);
    Frame();
    // Makes sure the asynchronous load has really begun, so that the Load below meets one in
    // flight.
    ASSERT_NE(request->resourceRequest(), nullptr);
    auto same = manager->Load<GameObject>("Prefabs/Block");
    EXPECT_EQ(same, request);
    // Load neither waits for the running load nor replaces it, so even its result can still be
    // empty here and must be checked.
    EXPECT_EQ(same->Get(), nullptr);
    EXPECT_TRUE(manager->IsLoading());
    ASSERT_TRUE(FramesUntil([&] { return !manager->IsLoading(); }));
    EXPECT_NE(request->Get(), nullptr);
    EXPECT_EQ(manager->GetAsset<GameObject>("Prefabs/Block"), request);
    EXPECT_EQ(completed, 1);
}

TEST_F(AssetManagerTest, ACompletionThatRequestsMorePathsDuringTheWalkIsSafe) {
    std::vector<std::shared_ptr<Asset<GameObject>>> later;
    // The callback runs while the manager goes through its requests, and adds four new ones in the
    // middle of that walk. Growing the collection must not upset the walk.
    manager->RequestLoad<GameObject>("Prefabs/Block", [&] {
        for (const char* p : {"Crate", "Prefabs/Effects/Spark", "Prefabs/Effects/Flash", "Prefabs/Effects/Bare"})
            later.push_back(manager->RequestLoad<GameObject>(p));
    });
    // Gives the walk a further entry besides the one whose callback adds requests.
    manager->RequestLoad<GameObject>("Prefabs/Block.prefab");
    // The size check proves that the callback has run; after that, IsLoading covers the four
    // requests it made.
    ASSERT_TRUE(FramesUntil([&] { return later.size() == 4 && !manager->IsLoading(); }));
    for (const auto& r : later) EXPECT_NE(r->Get(), nullptr) << r->Path();
}

TEST_F(AssetManagerTest, RequestLoadAsyncResumesItsCallerOnceTheRequestHasFinished) {
    bool resumed = false;
    Engine::Routines::Start(manager, WaitForBlock(manager, &resumed));
    // Start returns with the routine suspended at its co_await, as no frame has been stepped yet.
    EXPECT_FALSE(resumed);
    ASSERT_TRUE(FramesUntil([&] { return resumed; }));
}

}  // namespace
}  // namespace AssetTests
