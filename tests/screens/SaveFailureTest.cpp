#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/GameSetup.h"
#include "core/GlobalDataManager.h"
#include "core/Main.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/save/SaveStore.h"
#include "screens/LeaderboardPanel.h"
#include "screens/MainStateResult.h"
#include "screens/MainStateTitle.h"
#include "screens/OptionPanel.h"
#include "screens/ResultPanel.h"
#include "screens/ScreenFixture.h"
#include "screens/TitlePanel.h"
#include "services/Leaderboard.h"
#include "services/LeaderboardStore.h"
#include "services/SoundManager.h"
#include "support/FaultyDisk.h"
#include "ui/DialogPanel.h"

namespace fs = std::filesystem;
using Quillmoor::GlobalDataManager;
using Quillmoor::TextData;
using TestSupport::FaultyDisk;

namespace {

// The whole game over a save folder whose disk fails on demand: the full
// disk of a phone, a read-only folder, a failing card.
class SaveFailureTest : public ScreenTests::ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        Vornik::GameSetup::RegisterAll();
        Engine::TypeRegistry::Register<Vornik::ResultPanel>();
        Engine::TypeRegistry::Register<Vornik::TitlePanel>();
        Engine::TypeRegistry::Register<Vornik::LeaderboardPanel>();
        Engine::TypeRegistry::Register<Vornik::Leaderboard>();
        dir = fs::temp_directory_path() /
              ("vornik-savefail-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
               "-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "save");
        Engine::SaveStore::SetDirectoryOverride(dir / "save");
    }
    void TearDown() override {
        ScreenFixture::TearDown();
        Engine::SaveStore::SetDirectoryOverride({});
        fs::remove_all(dir);
    }
    void Boot() {
        main = Engine::GameObject::Create("Main")->AddComponent<Vornik::Main>();
        ASSERT_NE(main, nullptr);
        Frames(2);
        // The game starts its own services: the fixture's sound manager is gone.
        sound = Quillmoor::SoundManager::instance();
    }
    Vornik::OptionPanel* OpenOptions() {
        auto* title = main->SetState<Vornik::MainStateTitle>();
        // Past the title's fade-in and the sheet's slide, which hold input.
        Seconds(2.0f);
        title->OnClickOption();
        Seconds(1.0f);
        return ui->GetPanel<Vornik::OptionPanel>();
    }
    // The text of the dialog on the main layer, empty when there is none.
    std::string DialogTitle() {
        auto* dialog = ui->GetPanel<Quillmoor::DialogPanel>();
        return dialog && dialog->title() ? dialog->title()->text() : std::string();
    }

    // Made before the game and gone after it: the game's files are open
    // through it until the fixture's tear-down.
    FaultyDisk disk;
    fs::path dir;
    Vornik::Main* main = nullptr;
};

TEST_F(SaveFailureTest, OnAFullDiskTheGameGoesOnSaysSoAndStoresEverythingOnceThereIsRoom) {
    {
        Engine::SaveStore earlier(dir / "save");
        earlier.SetFloat("BgmVolume", 0.4f);
        earlier.SetBool("isOpenSurvival", false);
    }
    Boot();
    disk.Set(FaultyDisk::Fault::Full);
    Engine::LogCapture log;

    // A result that unlocks Survival: kept for the run although not stored.
    main->SetState<Vornik::MainStateResult>([](Vornik::MainStateResult* r) {
        r->SetGameMode(Vornik::GameMode::TimeAttack);
        r->SetScore(400000);
    });
    Frames(10);
    EXPECT_TRUE(main->isOpenSurvival());
    EXPECT_TRUE(GlobalDataManager::instance()->GetBool("isOpenSurvival"));

    // The ranking: the name entry says the score could not be stored.
    Vornik::Leaderboard* board = Vornik::Leaderboard::GetOrCreate();
    board->SendScoreAndShow(400000, 0);
    Frames(2);
    Vornik::LeaderboardPanel* ranking = board->panel();
    ASSERT_NE(ranking, nullptr);
    ASSERT_TRUE(ranking->onSubmit);
    ranking->onSubmit("Taro");
    Frames(2);
    ASSERT_NE(ranking->messageText(), nullptr);
    EXPECT_EQ(ranking->messageText()->text(), TextData::Get("Leaderboard.NotStored"));
    // The refused score is on the board all the same.
    ASSERT_FALSE(ranking->rows().empty());
    EXPECT_EQ(ranking->rows()[0].name, "Taro");
    EXPECT_EQ(ranking->rows()[0].score, 400000);
    ranking->Close(true);
    Frames(30);

    // The options: a new volume is heard and kept; the sheet says it was not stored.
    Vornik::OptionPanel* options = OpenOptions();
    ASSERT_NE(options, nullptr);
    options->bgmVolumeSlider()->SetValue(0.2f);
    options->Close(true);
    Frames(30);
    EXPECT_EQ(DialogTitle(), TextData::Get("Option.NotStoredTitle"));
    EXPECT_FLOAT_EQ(sound->GetVolume(Quillmoor::AudioType::Bgm), 0.2f);
    EXPECT_FLOAT_EQ(GlobalDataManager::instance()->GetFloat("BgmVolume"), 0.2f);
    // One warning for the whole spell, however many writes failed.
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 1) << (log.entries().empty() ? "" : log.entries()[0].text);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "full"));
    EXPECT_GT(disk.refused(), 0);
    {
        Engine::SaveStore onDisk(dir / "save");
        EXPECT_FALSE(onDisk.GetBool("isOpenSurvival"));
        EXPECT_FLOAT_EQ(onDisk.GetFloat("BgmVolume"), 0.4f);
    }

    // Room again: the next change stores what waited, and a new start reads it all.
    disk.Set(FaultyDisk::Fault::None);
    GlobalDataManager::instance()->SetFloat("SeVolume", 0.5f);
    EXPECT_TRUE(GlobalDataManager::instance()->Save());
    Engine::SaveStore onDisk(dir / "save");
    EXPECT_TRUE(onDisk.GetBool("isOpenSurvival"));
    EXPECT_FLOAT_EQ(onDisk.GetFloat("BgmVolume"), 0.2f);
    EXPECT_FLOAT_EQ(onDisk.GetFloat("SeVolume"), 0.5f);
    EXPECT_EQ(onDisk.GetString(Vornik::Leaderboard::kNameKey), "Taro");
    // The ranking's next score stores the one that waited before it.
    EXPECT_GT(board->Submit(0, "Hanako", 1000), 0);
    const auto rows = Vornik::LeaderboardStore(dir / "save").Top(0);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, "Taro");
    EXPECT_EQ(rows[1].name, "Hanako");
}

TEST_F(SaveFailureTest, DeletingTheUnlockOnAReadOnlyFolderLocksItForTheRunAndSaysItWasNotStored) {
    {
        Engine::SaveStore earlier(dir / "save");
        earlier.SetBool("isOpenSurvival", true);
        Vornik::LeaderboardStore scores(dir / "save");
        for (int i = 1; i <= 4; ++i) scores.Add(0, "P" + std::to_string(i), i * 1000.0);
    }
    disk.Set(FaultyDisk::Fault::ReadOnly);
    Boot();
    // What the file holds is shown, not hidden by an empty fallback.
    EXPECT_TRUE(main->isOpenSurvival());
    EXPECT_EQ(Vornik::Leaderboard::GetOrCreate()->Entries(0).size(), 4u);

    Vornik::OptionPanel* options = OpenOptions();
    ASSERT_NE(options, nullptr);
    ASSERT_TRUE(options->deleteSaveButton()->interactable());
    Click(options->deleteSaveButton()->myRectTransform());
    Seconds(0.3f);
    EXPECT_EQ(DialogTitle(), TextData::Get("Option.NotStoredTitle"));
    EXPECT_FALSE(GlobalDataManager::instance()->GetBool("isOpenSurvival"));
    EXPECT_FALSE(options->deleteSaveButton()->interactable());
    Frames(10);
    EXPECT_TRUE(Engine::SaveStore(dir / "save").GetBool("isOpenSurvival"));
}

TEST_F(SaveFailureTest, ValuesOfTheWrongKindOrOutOfRangeAreReplacedWithAWarningAtStart) {
    struct Case {
        const char* file;
        float bgm, se, voice;
        bool survival;
        int warnings;
    };
    const Case cases[] = {
        // Text, NULL and 1e308 volumes, 'yes' and 2 for flags: each its default.
        {"wrong-kinds.db", 0.7f, 1.0f, 0.8f, false, 5},
        // -5 and 1.5 clamped into 0..1, infinity replaced by the default.
        {"out-of-range.db", 0.0f, 1.0f, 1.0f, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ScreenFixture::SetUp();
        fs::remove_all(dir / "save");
        fs::create_directories(dir / "save");
        fs::copy_file(fs::path(VORNIK_SOURCE_DIR) / "tests/data/save" / c.file, dir / "save" / "save.db");
        Engine::LogCapture log;
        Boot();
        EXPECT_FLOAT_EQ(sound->GetVolume(Quillmoor::AudioType::Bgm), c.bgm);
        EXPECT_FLOAT_EQ(sound->GetVolume(Quillmoor::AudioType::Se), c.se);
        EXPECT_FLOAT_EQ(sound->GetVolume(Quillmoor::AudioType::Voice), c.voice);
        EXPECT_EQ(main->isOpenSurvival(), c.survival);
        int saveWarnings = 0;
        for (const auto& entry : log.entries())
            if (entry.level == Engine::LogLevel::Warning && entry.text.starts_with("Save data \"")) ++saveWarnings;
        EXPECT_EQ(saveWarnings, c.warnings);
        EXPECT_FALSE(log.Contains(Engine::LogLevel::Error, "Save data"));
        // Mended on disk: the next start reads sound values without a word.
        Engine::SaveStore stored(dir / "save");
        EXPECT_FLOAT_EQ(stored.GetFloat("BgmVolume"), c.bgm);
        EXPECT_EQ(stored.GetBool("isOpenSurvival"), c.survival);
    }
}

}  // namespace
