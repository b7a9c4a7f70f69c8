/*
 * Checks how a scene change swaps one set of root objects for another. LoadScene builds the new
 * roots and makes their scene active before it returns, while the old roots live on until the
 * frame ends, so the tests step a frame before asking whether they are gone. LoadSceneAsync puts
 * the switch itself off to a later frame. A load that fails leaves the active scene and its
 * objects as they were.
 */
#include <gtest/gtest.h>

#include "ContentFixture.h"
#include "engine/content/SceneManager.h"
#include "engine/core/Log.h"

using namespace Engine;
using namespace ContentTest;

namespace {

class SceneTest : public ContentTestBase {
protected:
    // Leaves out roots already marked for destruction, since a marked object can exist until the
    // end of the frame.
    static std::vector<std::string> RootNames(int scene) {
        std::vector<GameObject*> roots;
        World::Get().RootObjects(scene, roots);
        std::vector<std::string> names;
        for (GameObject* r : roots)
            if (!r->IsPendingDestroy()) names.push_back(r->name());
        return names;
    }
};

TEST_F(SceneTest, LoadingASceneReplacesTheOldRootsAndKeepsPersistentOnes) {
    GameObject* keeper = GameObject::Create("Keeper");
    // Moves the object into the persistent scene, where its name is looked up below; scene loads
    // do not touch that one.
    Object::DontDestroyOnLoad(keeper);
    Ref<GameObject> old = GameObject::Create("Old");
    const Scene before = SceneManager::GetActiveScene();

    ASSERT_TRUE(SceneManager::LoadScene("Level"));
    const Scene level = SceneManager::GetActiveScene();
    EXPECT_EQ(level.name, "Level");
    EXPECT_NE(level.handle, before.handle);
    EXPECT_EQ(RootNames(level.handle), (std::vector<std::string>{"Camera", "Floor", "Boss"}));
    Frame();
    EXPECT_FALSE(old) << "the old scene's roots go at the end of the frame";
    EXPECT_TRUE(IsAlive(keeper));
    EXPECT_EQ(RootNames(World::kPersistentScene), (std::vector<std::string>{"Keeper"}));

    // References between roots and inside them land on the new objects.
    GameObject* boss = World::Get().FindObjectByName("Boss");
    ASSERT_NE(boss, nullptr);
    auto* holder = boss->GetComponent<Holder>();
    // The file's references must end up on the objects now in the world, so each is compared with
    // what a search by name or path finds.
    EXPECT_EQ(holder->target.get(), World::Get().FindObjectByName("Camera"));
    EXPECT_EQ(holder->tile.get(), World::Get().FindObjectByName("Floor")->GetComponent<Tile>());
    EXPECT_EQ(holder->anchor.get(), boss->transform()->Find("Arm"));
    EXPECT_FALSE(holder->target->isTemplate());
    EXPECT_EQ(World::Get().FindObjectByName("Floor")->GetComponent<Tile>()->hp, 3);

    ASSERT_TRUE(SceneManager::LoadScene("Other"));
    Frame();
    EXPECT_EQ(RootNames(SceneManager::GetActiveScene().handle), (std::vector<std::string>{"Other"}));
    EXPECT_EQ(World::Get().FindObjectByName("Boss"), nullptr);
    EXPECT_TRUE(IsAlive(keeper));
}

TEST_F(SceneTest, AMissingSceneChangesNothing) {
    Ref<GameObject> stay = GameObject::Create("Stay");
    const Scene before = SceneManager::GetActiveScene();
    LogCapture log;
    EXPECT_FALSE(SceneManager::LoadScene("Nowhere"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Scene 'Nowhere' could not be loaded"));
    // Destruction can be deferred to the end of a frame, so without this step an object wrongly
    // marked would still look alive.
    Frame();
    EXPECT_TRUE(stay);
    EXPECT_EQ(SceneManager::GetActiveScene(), before);
}

TEST_F(SceneTest, AsyncLoadSwitchesOnALaterFrame) {
    Ref<GameObject> old = GameObject::Create("Old");
    AsyncOperationPtr op = SceneManager::LoadSceneAsync("Level");
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Main");
    int frames = 0;
    // The limit of ten frames makes a load that never finishes fail the assertion below instead of
    // hanging the test.
    while (!op->isDone() && frames < 10) {
        Frame();
        ++frames;
    }
    ASSERT_TRUE(op->isDone());
    EXPECT_GE(frames, 1);
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Level");
    EXPECT_NE(World::Get().FindObjectByName("Boss"), nullptr);
    // Gives the old roots a full frame to go after the switch.
    Frame();
    EXPECT_FALSE(old);

    LogCapture log;
    AsyncOperationPtr missing = SceneManager::LoadSceneAsync("Nowhere");
    Frame(3);
    // A failed load still completes, so waiting on isDone ends; the error is in the log and
    // "Level" stays active.
    EXPECT_TRUE(missing->isDone());
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Level");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Scene 'Nowhere' could not be loaded"));
}

}  // namespace
