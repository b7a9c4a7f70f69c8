/*
 * Runs the data manager on a real save file in a temporary folder and checks what outlives a
 * restart, what a failing disk does and how values of the wrong kind are handled. A restart is
 * played by resetting the world and creating a new manager over the same folder, so whatever the
 * new one reads must have come from the file. Disk faults are switched on and off through
 * FaultyDisk while a manager is running. Some tests also open a SaveStore of their own on the
 * folder, to plant values beforehand or to see what the file holds behind the manager's back.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <utility>

#include "EngineFixture.h"
#include "core/GlobalDataManager.h"
#include "core/ISaveData.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/save/SaveStore.h"
#include "support/FaultyDisk.h"

using namespace Quillmoor;
using Engine::World;
namespace fs = std::filesystem;

namespace {

// Counts its loads, so that a test can see that creating the record also loads it, once.
class Record : public ISaveData {
public:
    void Load() override { ++loads; }
    void Save() override {}
    int loads = 0;
};
// A second record type that is not created by the tests, for asking the manager for the wrong
// type.
class OtherRecord : public ISaveData {
public:
    void Load() override {}
    void Save() override {}
};

class GlobalDataManagerTest : public TestSupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        std::string pattern = (fs::temp_directory_path() / "vornik-gdm-XXXXXX").string();
        // Fills in the name inside `pattern` itself, which is why the path is stored in `dir` only
        // afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        EngineFixture::TearDown();
        // The override is shared by the whole program, so it is cleared here to keep one test's
        // folder from reaching the next.
        Engine::SaveStore::SetDirectoryOverride({});
        fs::remove_all(dir);
    }

    // A fresh run of the program: a new manager over the same save directory.
    GlobalDataManager* Start() {
        GlobalDataManager::CreateObject(nullptr);
        GlobalDataManager* m = GlobalDataManager::instance();
        m->Setup(dir);
        return m;
    }
    // The reset ends the old manager before the new one opens the same folder. Pointers to the old
    // manager are dead from then on, which is why `manager` is replaced here.
    void Restart() {
        World::Reset();
        manager = Start();
    }

    fs::path dir;
    GlobalDataManager* manager = nullptr;
};

TEST_F(GlobalDataManagerTest, AWriteSurvivesARestartWithoutSave) {
    manager = Start();
    EXPECT_FALSE(manager->HasKey("isOpenSurvival"));
    manager->SetBool("isOpenSurvival", true);
    manager->SetFloat("BgmVolume", 0.7f);
    manager->SetInt("best", 350000);
    manager->SetString("name", "Roushi");
    Restart();
    EXPECT_TRUE(manager->GetBool("isOpenSurvival"));
    EXPECT_EQ(manager->GetFloat("BgmVolume"), 0.7f);
    EXPECT_EQ(manager->GetInt("best"), 350000);
    EXPECT_EQ(manager->GetString("name"), "Roushi");

    // A deletion has to reach the file by itself too: Save() is not called before the restart.
    manager->DeleteAllData();
    Restart();
    EXPECT_FALSE(manager->HasKey("isOpenSurvival"));
}

TEST_F(GlobalDataManagerTest, MissingKeysReadAsErrorsOrAsFalseAndZeroThroughTryGet) {
    manager = Start();
    EXPECT_THROW(manager->GetFloat("BgmVolume"), Engine::SaveKeyNotFound);
    // Starts at 5 so that the check for 0 shows that a failed TryGetFloat writes to its output and
    // does not leave it alone.
    float value = 5;
    EXPECT_FALSE(manager->TryGetFloat("BgmVolume", value));
    EXPECT_EQ(value, 0);
    manager->SetFloat("BgmVolume", 0.25f);
    EXPECT_TRUE(manager->TryGetFloat("BgmVolume", value));
    EXPECT_EQ(value, 0.25f);
}

TEST_F(GlobalDataManagerTest, SetupWithoutADirectoryUsesTheProgramsChoice) {
    // Points below the test's folder, at a place not created yet, so finding the file there shows
    // both that the override was followed and that the folder was made.
    Engine::SaveStore::SetDirectoryOverride(dir / "chosen");
    GlobalDataManager::CreateObject(nullptr);
    GlobalDataManager::instance()->Setup();
    GlobalDataManager::instance()->SetInt("k", 1);
    EXPECT_TRUE(fs::exists(dir / "chosen" / Engine::SaveStore::kFileName));
}

TEST_F(GlobalDataManagerTest, UseBeforeSetupIsAnError) {
    GlobalDataManager::CreateObject(nullptr);
    EXPECT_THROW(GlobalDataManager::instance()->HasKey("k"), std::logic_error);
}

TEST_F(GlobalDataManagerTest, TheRecordIsEmptyUntilCreatedAndTypedOnRead) {
    manager = Start();
    EXPECT_EQ(manager->GetSaveData<Record>(), nullptr);
    Record* record = manager->CreateOrLoadSaveData<Record>();
    EXPECT_EQ(record->loads, 1);
    EXPECT_EQ(manager->GetSaveData<Record>(), record);
    // A record exists, but of another type: the answer is null and not a pointer cast to the wrong
    // class.
    EXPECT_EQ(manager->GetSaveData<OtherRecord>(), nullptr);
}

TEST_F(GlobalDataManagerTest, AFailedWriteKeepsTheValueWarnsOnceAndIsStoredByTheNextWrite) {
    using TestSupport::FaultyDisk;
    const std::pair<FaultyDisk::Fault, const char*> faults[] = {{FaultyDisk::Fault::Full, "the disk is full"},
                                                                {FaultyDisk::Fault::IoError, "an input/output error"},
                                                                // A file system that turns read-only under an
                                                                // open file fails its writes as I/O errors.
                                                                {FaultyDisk::Fault::ReadOnly, "an input/output error"}};
    for (auto [fault, cause] : faults) {
        SCOPED_TRACE(cause);
        // Ends the manager of the round before, if there is one, before its folder is deleted;
        // each fault then starts from an empty folder.
        World::Reset();
        fs::remove_all(dir);
        FaultyDisk disk;
        manager = Start();
        // These two values reach the file while the disk still works. They are what the file goes
        // on holding during the fault.
        manager->SetBool("isOpenSurvival", true);
        manager->SetString("gone", "soon");
        disk.Set(fault);
        // Capturing starts once the fault is set. Five changes and a Save() follow, and together
        // they may give one warning, not six.
        Engine::LogCapture log;
        // None of these may throw: a full disk is no reason to end the game.
        manager->SetBool("isOpenSurvival", false);
        manager->SetFloat("BgmVolume", 0.3f);
        manager->SetInt("best", 7);
        // Placed between the changes on purpose: what was set before it must be gone, including
        // the 0.3 just given to BgmVolume, while the name set after it must stay.
        manager->DeleteAllData();
        manager->SetString("name", "Taro");
        EXPECT_FALSE(manager->Save());
        EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 1);
        // The warning names the cause, not SQLite's words for it.
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, cause)) << log.entries().at(0).text;
        // Reads give what the game set, not what the file still holds.
        EXPECT_FALSE(manager->HasKey("isOpenSurvival"));
        EXPECT_FALSE(manager->HasKey("gone"));
        EXPECT_EQ(manager->GetString("name"), "Taro");
        EXPECT_THROW(manager->GetFloat("BgmVolume"), Engine::SaveKeyNotFound);
        // The value held in memory keeps its kind as well, so reading the text "Taro" as a whole
        // number is an error.
        EXPECT_THROW(manager->GetInt("name"), std::invalid_argument);
        float value = 5;
        EXPECT_FALSE(manager->TryGetFloat("BgmVolume", value));
        manager->SetFloat("BgmVolume", 0.6f);
        EXPECT_TRUE(manager->TryGetFloat("BgmVolume", value));
        EXPECT_EQ(value, 0.6f);
        EXPECT_TRUE(Engine::SaveStore(dir).GetBool("isOpenSurvival")) << "the file is untouched meanwhile";

        disk.Set(FaultyDisk::Fault::None);
        // One write on a working disk has to bring along what was held back: the deletion, the
        // name, the volume of 0.6 and this 9. The restart below then reads them from the file.
        manager->SetInt("best", 9);
        EXPECT_TRUE(manager->Save());
        Restart();
        EXPECT_FALSE(manager->HasKey("isOpenSurvival"));
        EXPECT_FALSE(manager->HasKey("gone"));
        EXPECT_EQ(manager->GetString("name"), "Taro");
        EXPECT_EQ(manager->GetFloat("BgmVolume"), 0.6f);
        EXPECT_EQ(manager->GetInt("best"), 9);
        // Ends the manager while `disk` still exists, since `disk` goes out of scope at the end of
        // the round.
        World::Reset();
    }
}

TEST_F(GlobalDataManagerTest, AChangeStillWaitingWhenTheGameEndsIsStoredThenIfItCanBe) {
    using TestSupport::FaultyDisk;
    FaultyDisk disk;
    manager = Start();
    disk.Set(FaultyDisk::Fault::Full);
    manager->SetBool("isOpenSurvival", true);
    // Room again, but no later change comes: the end of the run stores it.
    disk.Set(FaultyDisk::Fault::None);
    // The change is still held in memory here. The world reset inside Restart() is its last chance
    // to be written before the new manager reads the file.
    Restart();
    EXPECT_TRUE(manager->GetBool("isOpenSurvival"));
    World::Reset();
}

TEST_F(GlobalDataManagerTest, SaveTellsWhetherTheDataIsKeptAtAll) {
    fs::create_directories(dir / Engine::SaveStore::kFileName);  // a directory where the file belongs
    Engine::LogCapture log;
    manager = Start();
    manager->SetBool("isOpenSurvival", true);
    EXPECT_TRUE(manager->GetBool("isOpenSurvival"));
    EXPECT_FALSE(manager->Save()) << "in memory only";
}

TEST_F(GlobalDataManagerTest, AStoredFloatOutsideItsRangeIsClampedAndAnyOtherKindReplacedWithAWarning) {
    {
        Engine::SaveStore store(dir);
        store.SetFloat("low", -5.0f);
        store.SetFloat("high", 1.5f);
        store.SetFloat("fine", 0.25f);
        store.SetString("text", "loud");
        // The number 1 lies within the range 0 to 1 used below, but it is stored as a whole
        // number, so it counts as the wrong kind and is replaced by 0.7, not kept as 1.0.
        store.SetInt("whole", 1);
    }
    manager = Start();
    Engine::LogCapture log;
    manager->SetFloatIfMissing("low", 0.7f, 0.0f, 1.0f);
    manager->SetFloatIfMissing("high", 0.7f, 0.0f, 1.0f);
    manager->SetFloatIfMissing("fine", 0.7f, 0.0f, 1.0f);
    manager->SetFloatIfMissing("text", 0.7f, 0.0f, 1.0f);
    manager->SetFloatIfMissing("whole", 0.7f, 0.0f, 1.0f);
    manager->SetFloatIfMissing("missing", 0.7f, 0.0f, 1.0f);
    // One warning each for "low", "high", "text" and "whole". A fitting value and a missing one
    // are ordinary cases and give none.
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 4);
    // Reading after a restart shows that the corrected values were written to the file and not
    // merely used in memory.
    Restart();
    EXPECT_EQ(manager->GetFloat("low"), 0.0f);
    EXPECT_EQ(manager->GetFloat("high"), 1.0f);
    EXPECT_EQ(manager->GetFloat("fine"), 0.25f);
    EXPECT_EQ(manager->GetFloat("text"), 0.7f);
    EXPECT_EQ(manager->GetFloat("whole"), 0.7f);
    EXPECT_EQ(manager->GetFloat("missing"), 0.7f);
}

}  // namespace
