#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>

#include "EngineFixture.h"
#include "core/GlobalDataManager.h"
#include "core/ISaveData.h"
#include "engine/core/World.h"
#include "engine/save/SaveStore.h"

using namespace Quillmoor;
using Engine::World;
namespace fs = std::filesystem;

namespace {

class Record : public ISaveData {
public:
    void Load() override { ++loads; }
    void Save() override {}
    int loads = 0;
};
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
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        EngineFixture::TearDown();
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

    manager->DeleteAllData();
    Restart();
    EXPECT_FALSE(manager->HasKey("isOpenSurvival"));
}

TEST_F(GlobalDataManagerTest, MissingKeysReadAsErrorsOrAsFalseAndZeroThroughTryGet) {
    manager = Start();
    EXPECT_THROW(manager->GetFloat("BgmVolume"), Engine::SaveKeyNotFound);
    float value = 5;
    EXPECT_FALSE(manager->TryGetFloat("BgmVolume", value));
    EXPECT_EQ(value, 0);
    manager->SetFloat("BgmVolume", 0.25f);
    EXPECT_TRUE(manager->TryGetFloat("BgmVolume", value));
    EXPECT_EQ(value, 0.25f);
}

TEST_F(GlobalDataManagerTest, SetupWithoutADirectoryUsesTheProgramsChoice) {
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
    EXPECT_EQ(manager->GetSaveData<OtherRecord>(), nullptr);
}

}  // namespace
