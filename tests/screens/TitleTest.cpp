/*
 * Tests the title screen at two levels: the panel by itself, and the title state running on a live
 * Main. The panel tests call Setup and the PlayIn methods directly, then check which parts are
 * shown and in which colours. The state tests go through clicks, keys and direct calls on the
 * state, and read the outcome from Main's current state, the open panels, the recorded sounds and
 * the recorded urls. They run on a save folder and a settings file made for the test. What a test
 * wants the title to show has to be set on Main or in the stored data before the title is entered
 * again.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/AppLifecycle.h"
#include "core/GameSetup.h"
#include "core/GlobalDataManager.h"
#include "core/Main.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/save/SaveStore.h"
#include "gameplay/MainStatePlaying.h"
#include "screens/CreditPanel.h"
#include "screens/LeaderboardPanel.h"
#include "screens/MainStateResult.h"
#include "screens/MainStateTitle.h"
#include "screens/MainStateTutorial.h"
#include "screens/OptionPanel.h"
#include "screens/ResultPanel.h"
#include "screens/ScreenFixture.h"
#include "screens/TalkPanel.h"
#include "screens/TitlePanel.h"
#include "services/Leaderboard.h"
#include "services/LinkSettings.h"
#include "services/UrlOpener.h"

namespace fs = std::filesystem;
using Engine::UI::ColorBlock;
using Quillmoor::ButtonBase;
using Vornik::GameMode;
using Vornik::MainStateTitle;
using Vornik::TitlePanel;

namespace {

// Every panel the title opens, and what their templates carry.
void RegisterTitleTypes() { Vornik::GameSetup::RegisterAll(); }

// A null rect counts as hidden, so a test that expects a part to be shown fails on a missing one
// without dereferencing it.
bool Shown(const Engine::RectTransform* rect) { return rect && rect->gameObject()->activeSelf(); }

// Drives a bare panel: no title state is entered here, so the tests call Setup and PlayInTop or
// PlayInModeSelect themselves.
class TitlePanelTest : public ScreenTests::ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        // Registration precedes CreatePanel, since the panel and what its template carries are
        // built from registered types.
        RegisterTitleTypes();
        panel = CreatePanel<TitlePanel>();
        ASSERT_NE(panel, nullptr);
        Frame();
    }
    // Clicks in the middle of a test and lets a quarter of a second pass, so that a menu switch is
    // over before the next check. The assertion returns from this helper alone: on a null button
    // the test is marked as failed but carries on.
    void ClickButton(ButtonBase* button) {
        ASSERT_NE(button, nullptr);
        Click(button->myRectTransform());
        Seconds(0.25f);
    }
    TitlePanel* panel = nullptr;
};

TEST_F(TitlePanelTest, SetupHidesBothMenusAndCaptionsTheVersion) {
    // The argument says whether survival is open. With false the menkyo stays hidden and with true
    // it shows, and the second call below works on the same panel.
    panel->Setup(false);
    EXPECT_FALSE(Shown(panel->topMenuRoot()));
    EXPECT_FALSE(Shown(panel->modeSelectRoot()));
    EXPECT_FALSE(Shown(panel->menkyo()));
    EXPECT_EQ(panel->version()->text(), std::string("ver ") + Engine::Application::version());
    // Pins the major version as well: a version starting with 2 would pass the line above and fail
    // here.
    EXPECT_TRUE(panel->version()->text().starts_with("ver 1."));
    ASSERT_NE(panel->roushi(), nullptr) << "the master comes from his own template";

    panel->Setup(true);
    EXPECT_TRUE(Shown(panel->menkyo()));
    EXPECT_TRUE(panel->isMenkyo());
}

// The callback is assigned before both Setup calls and has to outlast them. If Setup added a
// handler on each call, the one click on the credit button would count 2 instead of 1.
TEST_F(TitlePanelTest, StartAndBackSwitchMenusAndASecondSetupKeepsOneHandler) {
    int credits = 0;
    panel->onClickCredit = [&] { ++credits; };
    panel->Setup(false);
    panel->Setup(false);
    panel->PlayInTop();
    ClickButton(panel->creditButton());
    EXPECT_EQ(credits, 1);

    ClickButton(panel->startButton());
    EXPECT_FALSE(Shown(panel->topMenuRoot()));
    EXPECT_TRUE(Shown(panel->modeSelectRoot()));
    ClickButton(panel->backButton());
    EXPECT_TRUE(Shown(panel->topMenuRoot()));
    EXPECT_FALSE(Shown(panel->modeSelectRoot()));
}

TEST_F(TitlePanelTest, SurvivalButtonGreyedWhileLockedAndOrdinaryOnceOpen) {
    panel->Setup(false);
    panel->PlayInModeSelect();
    EXPECT_EQ(panel->modeButton(GameMode::Survival)->colors(), ButtonBase::invalidColorBlock);
    EXPECT_TRUE(panel->modeButton(GameMode::Survival)->interactable()) << "greyed, yet still pressable";

    // The same panel is set up again, so the grey given to the locked button has to be replaced,
    // not merely left out on a first set-up.
    panel->Setup(true);
    panel->PlayInModeSelect();
    const ColorBlock& c = panel->modeButton(GameMode::Survival)->colors();
    // Takes the expected channels as 0 to 255 and compares them as fractions, so 245 becomes about
    // 0.9608. One step of 1/255 is about 0.0039, far above the tolerance of 0.000001, so a channel
    // that is off by one fails.
    auto expectColor = [](Engine::Color got, int r, int g, int b, int a) {
        EXPECT_NEAR(got.r, r / 255.0f, 1e-6f);
        EXPECT_NEAR(got.g, g / 255.0f, 1e-6f);
        EXPECT_NEAR(got.b, b / 255.0f, 1e-6f);
        EXPECT_NEAR(got.a, a / 255.0f, 1e-6f);
    };
    expectColor(c.normalColor, 255, 255, 255, 255);
    expectColor(c.highlightedColor, 245, 245, 245, 255);
    expectColor(c.pressedColor, 200, 200, 200, 255);
    expectColor(c.selectedColor, 245, 245, 245, 255);
    expectColor(c.disabledColor, 200, 200, 200, 128);
    EXPECT_FLOAT_EQ(c.colorMultiplier, 1.0f);
    EXPECT_FLOAT_EQ(c.fadeDuration, 0.1f);
    // Only the Survival button changes: the others keep the framework's colours.
    EXPECT_EQ(panel->modeButton(GameMode::Choiwari)->colors(), ButtonBase::defaultColorBlock);
}

// The title state on a live Main, with the save data in a folder of its own.
class TitleStateTest : public ScreenTests::ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        RegisterTitleTypes();
        // The test name and the process id keep tests that run at the same time in separate
        // folders. Process ids are reused, so remove_all clears what an earlier run may have left
        // under the same name.
        dir = fs::temp_directory_path() /
              ("vornik-title-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
               std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        // Set before Main is created, so that the save data Main works with lies in this test's
        // folder.
        Engine::SaveStore::SetDirectoryOverride(dir / "save");
        {
            // The block closes the stream and so writes the file out before Reload reads it.
            std::ofstream config(dir / "settings.json");
            config << R"({"siteUrl": "https://maker.test/"})";
        }
        // The last argument replaces a value already present in the environment. setenv copies the
        // text, so the temporary path may go out of scope afterwards.
        setenv("VORNIK_CONFIG", (dir / "settings.json").c_str(), 1);
        Quillmoor::LinkSettings::Reload();
        // The handler captures the fixture, so TearDown has to replace it before the fixture is
        // destroyed.
        Quillmoor::UrlOpener::SetHandler([this](const std::string& url) {
            urls.push_back(url);
            return true;
        });
        main = Engine::GameObject::Create("Main")->AddComponent<Vornik::Main>();
        ASSERT_NE(main, nullptr);
        // Hooked up after Main is created but before its first frame, so the sounds of the first
        // entry into the title are recorded too. Without a sound manager nothing is recorded, and
        // tests that expect a sound fail.
        if (auto* current = Quillmoor::SoundManager::instance())
            current->onPlay = [this](Quillmoor::AudioType type, const std::string& name) {
                sounds.emplace_back(type, name);
            };
        // Main enters the title on its first frame, under a fade that takes presses until it is over.
        Seconds(0.6f);
        ASSERT_TRUE(main->IsState<MainStateTitle>());
    }
    // The base tears down first, while the overrides still point into the test's folder. The
    // folder itself is removed last, once the save directory and the configuration no longer refer
    // to it.
    void TearDown() override {
        ScreenFixture::TearDown();
        Quillmoor::UrlOpener::SetHandler({});
        Engine::SaveStore::SetDirectoryOverride({});
        unsetenv("VORNIK_CONFIG");
        // Reloads after the variable is gone; otherwise the settings of this test would stay
        // loaded for the next one.
        Quillmoor::LinkSettings::Reload();
        fs::remove_all(dir);
    }

    // Sets the title state even when it is already current. Work with the returned panel
    // afterwards, since leaving the title destroys the panel of the earlier entry.
    TitlePanel* EnterTitle() {
        // Entered afresh, so that it reads what the test has set on Main.
        MainStateTitle* title = main->SetState<MainStateTitle>();
        Frame();
        return title->panel();
    }
    // Fatal assertions cannot be used in a function that returns a value, so a null panel is
    // handed back and the caller asserts on it.
    TitlePanel* ToModeMenu() {
        TitlePanel* panel = EnterTitle();
        if (!panel) return nullptr;
        Click(panel->startButton()->myRectTransform());
        Seconds(0.25f);
        return panel;
    }
    void PressSurvival(TitlePanel* panel) {
        Click(panel->modeButton(GameMode::Survival)->myRectTransform());
        Seconds(0.25f);
    }
    // All key-downs are queued before the one frame, so the keys are down together when it ends.
    // They stay down until a test queues their release.
    void HoldKeys(std::initializer_list<Engine::KeyCode> keys) {
        for (auto key : keys) Engine::Input::QueueKey(key, true);
        Frame();
    }

    fs::path dir;
    Vornik::Main* main = nullptr;
    std::vector<std::string> urls;
};

TEST_F(TitleStateTest, EntryShowsTheTopMenuWithTheTitleMusic) {
    TitlePanel* panel = EnterTitle();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(Shown(panel->topMenuRoot()));
    EXPECT_FALSE(Shown(panel->modeSelectRoot()));
    EXPECT_FALSE(Shown(panel->menkyo()));
    bool music = false;
    // The flag stays true after the first match, so other sounds before or after the music do not
    // matter.
    for (const auto& [type, name] : sounds) music |= type == Quillmoor::AudioType::Bgm && name == "Wind01";
    EXPECT_TRUE(music);
}

TEST_F(TitleStateTest, LockedSurvivalIsRefusedWithTheMastersLine) {
    TitlePanel* panel = ToModeMenu();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->modeButton(GameMode::Survival)->colors(), ButtonBase::invalidColorBlock);
    // Drops what was recorded on the way to the menu: the check below expects exactly one voice,
    // the one the press causes.
    sounds.clear();
    PressSurvival(panel);
    EXPECT_TRUE(main->IsState<MainStateTitle>());
    EXPECT_TRUE(Shown(panel->modeSelectRoot())) << "the mode menu stays open";
    EXPECT_EQ(Voices(), std::vector<std::string>{"1001"});
}

TEST_F(TitleStateTest, OneHeldKeyIsNotEnough) {
    for (auto key : {Engine::KeyCode::LeftShift, Engine::KeyCode::LeftControl}) {
        TitlePanel* panel = ToModeMenu();
        ASSERT_NE(panel, nullptr);
        HoldKeys({key});
        PressSurvival(panel);
        EXPECT_TRUE(main->IsState<MainStateTitle>()) << Engine::KeyName(key);
        // The key is released and a frame run before the next round. If LeftShift stayed down, the
        // second round would hold both keys and open the mode.
        Engine::Input::QueueKey(key, false);
        Frame();
        Click(panel->backButton()->myRectTransform());
        Seconds(0.25f);
    }
}

TEST_F(TitleStateTest, LeftShiftAndLeftControlOpenALockedSurvival) {
    TitlePanel* panel = ToModeMenu();
    ASSERT_NE(panel, nullptr);
    // The keys are held before the click and not released until after it, as the press is what
    // looks at them.
    HoldKeys({Engine::KeyCode::LeftShift, Engine::KeyCode::LeftControl});
    PressSurvival(panel);
    ASSERT_TRUE(main->IsState<Vornik::MainStateTutorial>());
    // The cast is unchecked; the assertion above on the current state is what makes it valid.
    EXPECT_EQ(static_cast<Vornik::MainStateTutorial*>(main->CurrentState())->gameMode(), GameMode::Survival);
    EXPECT_FALSE(main->isOpenSurvival()) << "the keyboard path does not unlock the mode";
}

TEST_F(TitleStateTest, ChoiwariGoesThroughTheTutorial) {
    TitlePanel* panel = ToModeMenu();
    ASSERT_NE(panel, nullptr);
    Click(panel->modeButton(GameMode::Choiwari)->myRectTransform());
    // No time is added after the click: the state has to have changed by the time Click returns.
    // The panel is looked for one frame later.
    ASSERT_TRUE(main->IsState<Vornik::MainStateTutorial>());
    EXPECT_EQ(static_cast<Vornik::MainStateTutorial*>(main->CurrentState())->gameMode(), GameMode::Choiwari);
    Frame();
    EXPECT_EQ(ui->GetPanel<TitlePanel>(), nullptr) << "leaving the title destroys its panel";
}

TEST_F(TitleStateTest, AfterAnUnlockingResultTheBadgeShowsAndSurvivalStarts) {
    // The function receives the new result state and fills in its mode and score. In time attack
    // 350000 is enough to open survival, which the badge and the button colours below confirm.
    main->SetState<Vornik::MainStateResult>([](Vornik::MainStateResult* r) {
        r->SetGameMode(GameMode::TimeAttack);
        r->SetScore(350000);
    });
    Seconds(1.1f);  // the result's fade-in
    static_cast<Vornik::MainStateResult*>(main->CurrentState())->End();
    ASSERT_TRUE(main->IsState<MainStateTitle>());
    TitlePanel* panel = ToModeMenu();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(Shown(panel->menkyo()));
    // The red channels tell the ordinary colours from the greyed ones: 255 gives 1.0 for normal,
    // and 200 gives about 0.784 for pressed.
    EXPECT_NEAR(panel->modeButton(GameMode::Survival)->colors().normalColor.r, 1.0f, 1e-6f);
    EXPECT_NEAR(panel->modeButton(GameMode::Survival)->colors().pressedColor.r, 200 / 255.0f, 1e-6f);
    PressSurvival(panel);
    ASSERT_TRUE(main->IsState<Vornik::MainStateTutorial>());
    EXPECT_EQ(static_cast<Vornik::MainStateTutorial*>(main->CurrentState())->gameMode(), GameMode::Survival);
}

TEST_F(TitleStateTest, ClosingTheOptionsAfterAResetHidesTheBadgeAtOnce) {
    // Main's own flag and the stored value are both set, so the two agree before the reset changes
    // just one of them.
    main->SetIsOpenSurvival(true);
    Quillmoor::GlobalDataManager::instance()->SetBool("isOpenSurvival", true);
    TitlePanel* panel = EnterTitle();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(Shown(panel->menkyo()));

    static_cast<MainStateTitle*>(main->CurrentState())->OnClickOption();
    auto* option = ui->GetPanel<Vornik::OptionPanel>();
    ASSERT_NE(option, nullptr);
    // What the options' reset button stores.
    Quillmoor::GlobalDataManager::instance()->SetBool("isOpenSurvival", false);
    // At this point the store says locked while Main still says open. Closing the options has to
    // bring the stored value back to Main and to the panel already on screen, as the title is not
    // entered again before the checks.
    option->Close(true);
    Seconds(0.6f);

    EXPECT_FALSE(main->isOpenSurvival());
    EXPECT_FALSE(Shown(panel->menkyo()));
    EXPECT_FALSE(panel->isMenkyo());
    EXPECT_TRUE(Shown(panel->topMenuRoot()));
    EXPECT_FALSE(Shown(panel->modeSelectRoot()));
}

TEST_F(TitleStateTest, PrivacyPolicyOpensTheMakersPage) {
    TitlePanel* panel = EnterTitle();
    ASSERT_NE(panel, nullptr);
    Click(panel->privacyPolicyButton()->myRectTransform());
    // Asserts the size first, because urls[0] on an empty vector is undefined. The expected text
    // is the siteUrl written in SetUp followed by the path of the page.
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(urls[0], "https://maker.test/PrivacyPolicy/top.html");
}

TEST_F(TitleStateTest, CreditsAndTheHintTalkOpenOverTheTitle) {
    TitlePanel* panel = EnterTitle();
    ASSERT_NE(panel, nullptr);
    auto* title = static_cast<MainStateTitle*>(main->CurrentState());
    title->OnClickCredit();
    EXPECT_NE(ui->GetPanel<Vornik::CreditPanel>(), nullptr);
    title->OnClickDoushitemo();
    auto* talk = ui->GetPanel<Vornik::TalkPanel>();
    ASSERT_NE(talk, nullptr);
    // The callback is called by hand below, so it has to be set.
    ASSERT_TRUE(static_cast<bool>(talk->onComplete));
    // Stands in for playing the talk to its end. The panel has to be gone as soon as the call
    // returns, with no frame in between.
    talk->onComplete();
    EXPECT_EQ(ui->GetPanel<Vornik::TalkPanel>(), nullptr) << "the finished talk is taken away";
    EXPECT_TRUE(main->IsState<MainStateTitle>());
}

// The back key takes the topmost step back: a sheet over the title closes,
// the mode menu goes back to the top menu, and the top menu asks before
// quitting, a question the back key answers no.
TEST_F(TitleStateTest, TheBackKeyStepsBackAndOnTheTopMenuAsksBeforeQuitting) {
    // One full key stroke: the frame between down and up lets the press be seen, and the release
    // makes the next call a new press. The half second gives a closing sheet or menu time to
    // finish.
    auto back = [] {
        Engine::Input::QueueKey(Engine::KeyCode::Escape, true);
        Frame();
        Engine::Input::QueueKey(Engine::KeyCode::Escape, false);
        Seconds(0.5f);
    };
    // The test does not add this component, so it has to be on Main's object already.
    auto* life = main->gameObject()->GetComponent<Vornik::AppLifecycle>();
    ASSERT_NE(life, nullptr);
    TitlePanel* panel = EnterTitle();
    ASSERT_NE(panel, nullptr);
    static_cast<MainStateTitle*>(main->CurrentState())->OnClickOption();
    Seconds(0.5f);
    ASSERT_NE(ui->GetPanel<Vornik::OptionPanel>(), nullptr);
    back();
    EXPECT_EQ(ui->GetPanel<Vornik::OptionPanel>(), nullptr);
    EXPECT_EQ(life->quitDialog(), nullptr) << "one step at a time";

    Click(panel->startButton()->myRectTransform());
    Seconds(0.25f);
    ASSERT_TRUE(Shown(panel->modeSelectRoot()));
    back();
    EXPECT_FALSE(Shown(panel->modeSelectRoot()));
    EXPECT_TRUE(Shown(panel->topMenuRoot()));
    EXPECT_EQ(life->quitDialog(), nullptr);

    // The third press finds neither a sheet nor the mode menu open, so it raises the question;
    // asking alone must not request the quit.
    back();
    ASSERT_NE(life->quitDialog(), nullptr);
    EXPECT_FALSE(Engine::Application::quitRequested());
    back();
    // Together with the wait inside back this gives the dialog a full second to close.
    Seconds(0.5f);
    EXPECT_EQ(life->quitDialog(), nullptr);
    EXPECT_FALSE(Engine::Application::quitRequested()) << "back answers no";
    EXPECT_TRUE(main->IsState<MainStateTitle>());
}

TEST_F(TitleStateTest, TheModeMenuShowsTheBestOfEachModeAndHowToUnlockSurvival) {
    auto* data = Quillmoor::GlobalDataManager::instance();
    // Stored before the title is entered, so that the menu finds them. Choiwari gets no score,
    // which is why its line is expected to stay hidden.
    data->SetInt(Vornik::Main::kBestScoreTimeAttackKey, 123456);
    data->SetInt(Vornik::Main::kBestScoreSurvivalKey, 17);
    TitlePanel* panel = ToModeMenu();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->normalBest(), nullptr);
    EXPECT_FALSE(panel->choiwariBest()->gameObject()->activeSelf()) << "no game of it yet";
    EXPECT_TRUE(panel->normalBest()->gameObject()->activeSelf());
    // Looks for the number alone, so the words around it may change, but 123456 has to be grouped
    // as 123,456.
    EXPECT_NE(panel->normalBest()->text().find("123,456"), std::string::npos) << panel->normalBest()->text();
    // Locked: the lock and the condition, not the best.
    EXPECT_TRUE(Shown(panel->survivalLock()));
    EXPECT_FALSE(panel->survivalBest()->gameObject()->activeSelf());

    // Only the lock changes; the 17 stored at the start was there all along and now takes the
    // place of the lock.
    main->SetIsOpenSurvival(true);
    panel = ToModeMenu();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(Shown(panel->survivalLock()));
    EXPECT_TRUE(panel->survivalBest()->gameObject()->activeSelf());
    EXPECT_NE(panel->survivalBest()->text().find("17"), std::string::npos) << panel->survivalBest()->text();
}

}  // namespace
