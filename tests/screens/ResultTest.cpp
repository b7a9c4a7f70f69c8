/*
 * Tests the result screen at three levels: the sheet by itself, the static helpers for titles,
 * boards and encoding, and the result state on a running Main. Sheet tests fill the panel, open
 * it, step frames and read back texts, alpha, the input lock and the recorded callbacks. State
 * tests enter the result through SetState, then check what it leaves behind: trace lines, opened
 * addresses, the stored unlock and the leaderboard. Time moves in steps of 1/60 s, so the lengths
 * of the waits decide whether a check falls before, during or after an animation.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/GameSetup.h"
#include "core/Main.h"
#include "engine/core/GameObject.h"
#include "engine/core/Trace.h"
#include "engine/save/SaveStore.h"
#include "engine/ui/CanvasGroup.h"
#include "screens/LeaderboardPanel.h"
#include "screens/MainStateResult.h"
#include "screens/MainStateTitle.h"
#include "screens/ResultPanel.h"
#include "screens/ScreenFixture.h"
#include "screens/TitlePanel.h"
#include "services/Leaderboard.h"
#include "services/LinkSettings.h"
#include "services/UrlOpener.h"
#include "ui/CompositeFormat.h"
#include "ui/FadePanel.h"

namespace fs = std::filesystem;
using Quillmoor::TextData;
using Vornik::GameMode;
using Vornik::MainStateResult;
using Vornik::ResultPanel;

namespace {

// Both fixtures call this after the base set-up and before they create a panel or Main, because a
// type has to be registered by the time something is built from it.
void RegisterResultTypes() {
    Vornik::GameSetup::RegisterAll();
    Engine::TypeRegistry::Register<ResultPanel>();
    Engine::TypeRegistry::Register<Vornik::TitlePanel>();
    Engine::TypeRegistry::Register<Vornik::LeaderboardPanel>();
    Engine::TypeRegistry::Register<Vornik::Leaderboard>();
}

// Drives the sheet without a Main or a result state, so the callbacks set by a test are the only
// listeners.
class ResultPanelTest : public ScreenTests::ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        RegisterResultTypes();
        panel = CreatePanel<ResultPanel>();
        ASSERT_NE(panel, nullptr);
        Frame();
    }
    float Alpha() const { return Engine::UI::CanvasGroup::CombinedAlpha(panel->gameObject()); }
    // For presses on a sheet at rest. The wait is 15 frames, against 12 for the bounce, so the
    // next press is not swallowed. A null button ends only this helper, not the test; the missing
    // entry in `calls` then shows up in the caller's comparison.
    void ClickButton(Quillmoor::ButtonBase* button) {
        ASSERT_NE(button, nullptr);
        Click(button->myRectTransform());
        // Past the click bounce, which holds the interface for 0.2 s.
        Seconds(0.25f);
    }
    // Names of the pressed buttons in the order their callbacks ran, so a comparison catches a
    // missing, doubled or swapped report.
    std::vector<std::string> calls;
    void Record() {
        panel->onClickEnd = [this] { calls.push_back("end"); };
        panel->onClickRanking = [this] { calls.push_back("ranking"); };
        panel->onClickTwitter = [this] { calls.push_back("twitter"); };
        panel->onClickQuillmoor = [this] { calls.push_back("quillmoor"); };
    }
    ResultPanel* panel = nullptr;
};

TEST_F(ResultPanelTest, TimedLayoutShowsScoreCountsAndTitle) {
    // The counts go in as blue, red, black, yellow. All four differ, so two swapped arguments
    // would show in the texts below.
    panel->SetupTimeAttack(12000, 0, 12, 3, 1, "Line one\nline two");
    EXPECT_TRUE(panel->timeAttackRoot()->gameObject()->activeSelf());
    EXPECT_FALSE(panel->survivalRoot()->gameObject()->activeSelf());
    EXPECT_EQ(panel->scoreText()->text(), Quillmoor::CompositeFormat::Format(TextData::Get("Result.Score"), 12000));
    // A count of zero is still written out, not left blank.
    EXPECT_EQ(panel->blueKawaraCountText()->text(), "\u00d7 0");
    EXPECT_EQ(panel->redKawaraCountText()->text(), "\u00d7 12");
    EXPECT_EQ(panel->blackKawaraCountText()->text(), "\u00d7 3");
    EXPECT_EQ(panel->yellowKawaraCountText()->text(), "\u00d7 1");
    EXPECT_EQ(panel->gradeText()->text(), "Line one\nline two");
    // Filling the sheet must not show it; it stays transparent until Open().
    EXPECT_FLOAT_EQ(Alpha(), 0.0f);
}

TEST_F(ResultPanelTest, EachLayoutReportsItsButtons) {
    panel->SetupTimeAttack(100, 1, 1, 1, 1, "t");
    Record();
    panel->Open();
    Seconds(0.6f);
    ClickButton(panel->rankingButton());
    ClickButton(panel->twitterButton());
    ClickButton(panel->quillmoorButton());
    ClickButton(panel->endButton());
    EXPECT_EQ(calls, (std::vector<std::string>{"ranking", "twitter", "quillmoor", "end"}));

    // The same panel goes on to the second layout. Record() is not called again, so this also
    // checks that the callbacks survive a new setup and a second Open().
    calls.clear();
    panel->SetupTimeSurvival(25);
    EXPECT_FALSE(panel->timeAttackRoot()->gameObject()->activeSelf());
    EXPECT_TRUE(panel->survivalRoot()->gameObject()->activeSelf());
    EXPECT_EQ(panel->survivalScoreText()->text(),
              Quillmoor::CompositeFormat::Format(TextData::Get("Result.SurvivalScore"), 25));
    panel->Open();
    Seconds(0.6f);
    ClickButton(panel->survivalRankingButton());
    ClickButton(panel->survivalTwitterButton());
    ClickButton(panel->survivalQuillmoorButton());
    // The same end button serves both layouts.
    ClickButton(panel->endButton());
    EXPECT_EQ(calls, (std::vector<std::string>{"ranking", "twitter", "quillmoor", "end"}));
}

TEST_F(ResultPanelTest, ButtonWithoutCallbackDoesNothing) {
    panel->SetupTimeAttack(100, 1, 1, 1, 1, "t");
    panel->onClickEnd = [this] { calls.push_back("end"); };
    panel->Open();
    Seconds(0.6f);
    // The press without a listener comes first, so the press on the end button also proves that
    // the sheet still takes input afterwards.
    ClickButton(panel->rankingButton());
    ClickButton(panel->endButton());
    EXPECT_EQ(calls, std::vector<std::string>{"end"});
}

TEST_F(ResultPanelTest, OpenSlidesInWithThePaperSoundAndHoldsInputUntilDone) {
    panel->SetupTimeAttack(100, 1, 1, 1, 1, "t");
    Record();
    // The fixture has been recording since set-up; cleared so that the last entry can only come
    // from Open().
    sounds.clear();
    panel->Open();
    EXPECT_TRUE(ui->InputLocker().IsLock());
    ASSERT_FALSE(sounds.empty());
    EXPECT_EQ(sounds.back().second, "Paper");
    // Checked before any frame runs: Open() itself puts the sheet at its start, 32 units below its
    // resting place.
    EXPECT_FLOAT_EQ(panel->MyRectTransform()->anchoredPosition().y, -32.0f);

    Seconds(0.25f);
    EXPECT_GT(Alpha(), 0.0f);
    EXPECT_LT(Alpha(), 1.0f);
    // Click() rather than ClickButton(): it costs one frame, so the press and the check both fall
    // within the slide, where 15 frames have passed.
    Click(panel->endButton()->myRectTransform());
    EXPECT_TRUE(calls.empty()) << "a press while the sheet slides in is ignored";

    // 15 + 1 + 18 frames make 34, about 0.57 s after Open(), and the slide has to be over by then.
    // A longer slide needs longer waits here and in the tests that wait 0.6 s.
    Seconds(0.3f);
    EXPECT_FLOAT_EQ(Alpha(), 1.0f);
    EXPECT_FLOAT_EQ(panel->MyRectTransform()->anchoredPosition().y, 0.0f);
    EXPECT_FALSE(ui->InputLocker().IsLock());
    ClickButton(panel->endButton());
    EXPECT_EQ(calls, std::vector<std::string>{"end"});
}

TEST_F(ResultPanelTest, CloseWithDestructionReportsOnceTheSheetIsGone) {
    panel->SetupTimeAttack(100, 1, 1, 1, 1, "t");
    panel->Open();
    Seconds(0.6f);
    int closed = 0, completed = 0;
    panel->onClose = [&] { ++closed; };
    // The check inside the callback counts only if the callback runs, which `completed` proves
    // further down. Both counters are locals captured by reference, so the closing has to finish
    // within this test.
    panel->Close(true, [&] {
        EXPECT_EQ(closed, 1) << "the panel's close callback comes first";
        ++completed;
    });
    EXPECT_TRUE(ui->InputLocker().IsLock());
    Seconds(0.25f);
    EXPECT_EQ(completed, 0);
    Seconds(0.3f);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(ui->InputLocker().IsLock());
    // Asked before and after one more frame: the manager must have let go of the sheet by the time
    // completion is reported, and must not find it again later.
    EXPECT_EQ(ui->GetPanel<ResultPanel>(), nullptr);
    Frame();
    EXPECT_EQ(ui->GetPanel<ResultPanel>(), nullptr);
}

TEST_F(ResultPanelTest, DestroyedWhileSlidingInReleasesTheInterface) {
    panel->SetupTimeAttack(100, 1, 1, 1, 1, "t");
    panel->Open();
    // Three frames are 0.05 s, well inside the slide, so the lock taken by Open() is still held.
    // The slide can no longer end normally, and the destruction has to release the lock.
    Frames(3);
    ui->DestroyPanel(panel);
    Frame();
    EXPECT_FALSE(ui->InputLocker().IsLock());
}

TEST(ResultTitleTable, BandsByScore) {
    struct Case {
        int score;
        const char* key;
    };
    // The lower bound of a band belongs to it: 199 is still Name01 and 200 is already Name02.
    // Where a band's last score is listed too, both sides of the border are pinned; the other
    // bands are checked at their first score only.
    const Case cases[] = {
        {0, "Result.Name01"},       {199, "Result.Name01"},     {200, "Result.Name02"},
        {29999, "Result.Name02"},   {30000, "Result.Name03"},   {59999, "Result.Name03"},
        {60000, "Result.Name04"},   {80000, "Result.Name05"},   {100000, "Result.Name06"},
        {150000, "Result.Name07"},  {200000, "Result.Name08"},  {250000, "Result.Name09"},
        {300000, "Result.Name10"},  {349999, "Result.Name10"},  {350000, "Result.Name11"},
        {9999999, "Result.Name11"},
    };
    for (const Case& c : cases) EXPECT_STREQ(MainStateResult::GradeKey(c.score), c.key) << c.score;
}

TEST(ResultTitleTable, BoardsAndShareKeysByMode) {
    EXPECT_EQ(MainStateResult::BoardOf(GameMode::TimeAttack), 0);
    EXPECT_EQ(MainStateResult::BoardOf(GameMode::Survival), 1);
    EXPECT_EQ(MainStateResult::BoardOf(GameMode::Choiwari), 2);
    // The message numbers do not follow the board numbers: Choiwari is board 2 but uses message 1,
    // while TimeAttack is board 0 and uses message 2.
    EXPECT_STREQ(MainStateResult::TwitterMessageKey(GameMode::Choiwari), "Result.TwitterMessage1");
    EXPECT_STREQ(MainStateResult::TwitterMessageKey(GameMode::TimeAttack), "Result.TwitterMessage2");
    EXPECT_STREQ(MainStateResult::TwitterMessageKey(GameMode::Survival), "Result.TwitterMessage3");
    // A value outside the enum must throw, not fall through to some board or message.
    EXPECT_THROW(MainStateResult::BoardOf(static_cast<GameMode>(99)), std::invalid_argument);
    EXPECT_THROW(MainStateResult::TwitterMessageKey(static_cast<GameMode>(-1)), std::invalid_argument);
}

TEST(ResultUrlEncode, SpacesReservedCharactersAndBytesOutsidePrintableAscii) {
    struct Case {
        const char* in;
        const char* out;
    };
    // A space turns into "+", so a real plus has to become "%2b". Hex digits are lower case, which
    // the share tests rely on when they search for "%0a". Text beyond ASCII is encoded byte by
    // byte: é is the two bytes c3 a9 and gives "%c3%a9".
    const Case cases[] = {
        {"a b", "a+b"},
        {"@&;:<>=?'/\\!#%+$,{}|^[]\"`",
         "%40%26%3b%3a%3c%3e%3d%3f%27%2f%5c%21%23%25%2b%24%2c%7b%7d%7c%5e%5b%5d%22%60"},
        {"~*()-_.AZaz09", "~*()-_.AZaz09"},
        {"line\nbreak\ttab\x7f", "line%0abreak%09tab%7f"},
        {"\xc3\xa9", "%c3%a9"},                   // é
        {"\xe7\x93\xa6", "%e7%93%a6"},            // 瓦
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(MainStateResult::UrlEncode(c.in), c.out) << c.in;
}

// The result state on a live Main, with its save data and leaderboard in a
// folder of the test's own and every opened address captured.
class ResultStateTest : public ScreenTests::ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        RegisterResultTypes();
        // Test name and process id together keep tests that run at the same time in separate
        // processes out of each other's folders.
        dir = fs::temp_directory_path() /
              ("vornik-result-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
               std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        // Redirected before Main exists, since Main takes the Survival unlock from the save data
        // when it starts.
        Engine::SaveStore::SetDirectoryOverride(dir / "save");
        {
            // The inner scope closes the stream, so the whole file is written before Reload()
            // reads it.
            std::ofstream config(dir / "settings.json");
            config << R"({"shareUrl": "https://share.test", "storeUrl": "https://store.test",
                          "developerId": "MakerId", "boardUrl": ""})";
        }
        setenv("VORNIK_CONFIG", (dir / "settings.json").c_str(), 1);
        Quillmoor::LinkSettings::Reload();
        Quillmoor::UrlOpener::SetHandler([this](const std::string& url) {
            urls.push_back(url);
            return true;
        });
        Engine::Trace::SetSink([this](const nlohmann::json& line) { trace.push_back(line); });

        auto* object = Engine::GameObject::Create("Main");
        main = object->AddComponent<Vornik::Main>();
        ASSERT_NE(main, nullptr);
        // Main starts services of its own, so the recorder that the fixture hung on its sound
        // manager is attached again to the current one.
        if (auto* current = Quillmoor::SoundManager::instance())
            current->onPlay = [this](Quillmoor::AudioType type, const std::string& name) {
                sounds.emplace_back(type, name);
            };
        Frames(2);
    }
    // The order matters. The trace sink and the address handler write into this object and must be
    // gone before it is. The world is torn down before the folder is deleted, because the game
    // works on files in it. Reload() follows unsetenv() so that later tests do not inherit these
    // addresses.
    void TearDown() override {
        Engine::Trace::Close();
        ScreenFixture::TearDown();
        Quillmoor::UrlOpener::SetHandler({});
        Engine::SaveStore::SetDirectoryOverride({});
        unsetenv("VORNIK_CONFIG");
        Quillmoor::LinkSettings::Reload();
        fs::remove_all(dir);
    }

    // The values are set in SetState's callback, so they are in place when the state is entered:
    // the trace line and the sheet already carry them when this returns.
    MainStateResult* Enter(GameMode mode, int score, int blue = 0, int red = 0, int black = 0, int yellow = 0) {
        return main->SetState<MainStateResult>([=](MainStateResult* r) {
            r->SetGameMode(mode);
            r->SetScore(score);
            r->SetBlueKawaraCount(blue);
            r->SetRedKawaraCount(red);
            r->SetBlackKawaraCount(black);
            r->SetYellowKawaraCount(yellow);
        });
    }
    // Opens a second store on the folder, so the answer comes from disk and not from what Main
    // remembers. A key that was never written counts as locked.
    bool StoredUnlock() const {
        Engine::SaveStore store(dir / "save");
        return store.HasKey("isOpenSurvival") && store.GetBool("isOpenSurvival");
    }
    // Copies of the trace lines with this event name, oldest first. Lines without an "event" field
    // are passed over.
    std::vector<nlohmann::json> Events(const std::string& name) const {
        std::vector<nlohmann::json> found;
        for (const auto& line : trace)
            if (line.value("event", "") == name) found.push_back(line);
        return found;
    }

    fs::path dir;
    Vornik::Main* main = nullptr;
    std::vector<std::string> urls;
    std::vector<nlohmann::json> trace;
};

TEST_F(ResultStateTest, UnlockOnlyAboveTheLastBandAndStoredAtOnce) {
    // One point below the last band: the unlock shares its limit of 350000 with the title Name11.
    MainStateResult* result = Enter(GameMode::TimeAttack, 349999);
    EXPECT_EQ(result->gradeName(), TextData::Get("Result.Name10"));
    EXPECT_FALSE(main->isOpenSurvival());
    EXPECT_FALSE(StoredUnlock());

    result = Enter(GameMode::TimeAttack, 350000);
    EXPECT_EQ(result->gradeName(), TextData::Get("Result.Name11"));
    EXPECT_TRUE(main->isOpenSurvival());
    // Read from the file by a store of its own, before any frame has passed.
    EXPECT_TRUE(StoredUnlock());

    // A later, lower result does not lock it again.
    Enter(GameMode::Choiwari, 10);
    EXPECT_TRUE(main->isOpenSurvival());
    EXPECT_TRUE(StoredUnlock());
}

TEST_F(ResultStateTest, EntryTracesTheResultAndFadesInBeforeTheSheetOpens) {
    sounds.clear();
    MainStateResult* result = Enter(GameMode::TimeAttack, 12000, 3, 2, 0, 1);
    ASSERT_NE(result->panel(), nullptr);
    auto events = Events("result");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["gameMode"], "TimeAttack");
    EXPECT_EQ(events[0]["score"], 12000);
    EXPECT_EQ(events[0]["blue"], 3);
    EXPECT_EQ(events[0]["red"], 2);
    EXPECT_EQ(events[0]["black"], 0);
    EXPECT_EQ(events[0]["yellow"], 1);
    // The trace holds the key of the title, not its translated text; 12000 lies in the band from
    // 200 to 29999.
    EXPECT_EQ(events[0]["title"], "Result.Name02");

    bool resultSound = false;
    for (const auto& [type, name] : sounds) resultSound |= type == Quillmoor::AudioType::Se && name == "Result";
    EXPECT_TRUE(resultSound);

    EXPECT_EQ(result->panel()->gradeText()->text(), TextData::Get("Result.Name02"));
    EXPECT_FLOAT_EQ(Engine::UI::CanvasGroup::CombinedAlpha(result->panel()->gameObject()), 0.0f);
    // 30 frames after entry the fade still runs. 33 more bring it to 1.05 s, when the slide has
    // begun and holds the lock, and another 36 let the slide finish.
    Seconds(0.5f);
    EXPECT_FALSE(ui->InputLocker().IsLock()) << "the sheet waits for the fade";
    Seconds(0.55f);
    EXPECT_TRUE(ui->InputLocker().IsLock()) << "the sheet slides in once the fade is over";
    Seconds(0.6f);
    EXPECT_FLOAT_EQ(Engine::UI::CanvasGroup::CombinedAlpha(result->panel()->gameObject()), 1.0f);
}

TEST_F(ResultStateTest, TimeAttackShareAddress) {
    MainStateResult* result = Enter(GameMode::TimeAttack, 12000, 3, 2, 0, 1);
    result->OnClickTwitter();
    ASSERT_EQ(urls.size(), 1u);
    // The 6 is the sum of all four colours, 3 + 2 + 0 + 1; then come the score and the title.
    const std::string message = Quillmoor::CompositeFormat::Format(TextData::Get("Result.TwitterMessage2"), 6, 12000,
                                                                    TextData::Get("Result.Name02"));
    // An empty message would leave the comparison below with nothing to say about the text.
    ASSERT_FALSE(message.empty());
    // The line break and the store link belong to the text parameter, so they are encoded with it.
    // Only the "&" before hashtags stays bare, as it separates two parameters.
    const std::string expected =
        "https://share.test/intent/tweet?text=" + MainStateResult::UrlEncode(message) +
        "%0ahttps%3a%2f%2fstore.test%2fstore%2fapps%2fdetails%3fid%3dcom.Quillmoor.Vornik" +
        "&hashtags=" + MainStateResult::UrlEncode(TextData::Get("Result.TwitterHashTag"));
    EXPECT_EQ(urls[0], expected);
}

TEST_F(ResultStateTest, TitleWithLineBreaksIsSharedOnOneLine) {
    // The test means something only while this title has a break to remove; if the text changes,
    // another title is needed.
    ASSERT_NE(TextData::Get("Result.Name10").find('\n'), std::string::npos) << "the table's title has a break";
    MainStateResult* result = Enter(GameMode::Choiwari, 349999, 10, 0, 0, 0);
    result->OnClickTwitter();
    ASSERT_EQ(urls.size(), 1u);
    std::string title = TextData::Get("Result.Name10");
    std::erase(title, '\n');
    const std::string message =
        Quillmoor::CompositeFormat::Format(TextData::Get("Result.TwitterMessage1"), 10, 349999, title);
    EXPECT_NE(urls[0].find("?text=" + MainStateResult::UrlEncode(message) + "%0ahttps"), std::string::npos);
    // Only the break before the store link is left.
    std::size_t breaks = 0;
    // Counts over the whole address, so a break in the message template or the hashtags would fail
    // here as well.
    for (std::size_t at = urls[0].find("%0a"); at != std::string::npos; at = urls[0].find("%0a", at + 1)) ++breaks;
    EXPECT_EQ(breaks, 1u);
}

TEST_F(ResultStateTest, SurvivalSharesAndRanksTheSuccessCount) {
    MainStateResult* result = Enter(GameMode::Survival, 25);
    EXPECT_TRUE(result->panel()->survivalRoot()->gameObject()->activeSelf());
    result->OnClickTwitter();
    ASSERT_EQ(urls.size(), 1u);
    const std::string message = Quillmoor::CompositeFormat::Format(TextData::Get("Result.TwitterMessage3"), 25);
    // Compared only up to the encoded break; the store link and the hashtags are covered by the
    // time attack test.
    EXPECT_TRUE(urls[0].starts_with("https://share.test/intent/tweet?text=" + MainStateResult::UrlEncode(message) +
                                    "%0a"));

    result->OnClickRanking();
    auto events = Events("leaderboard");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["board"], 1);
    EXPECT_EQ(events[0]["score"], 25.0);
    auto* board = Vornik::Leaderboard::instance();
    ASSERT_NE(board, nullptr);
    ASSERT_NE(board->panel(), nullptr);
    EXPECT_EQ(board->panel()->board(), 1);
    EXPECT_DOUBLE_EQ(board->panel()->score(), 25.0);
    // The ranking follows the directory override too, which keeps test scores out of the real save
    // folder.
    EXPECT_EQ(board->store().path(), dir / "save" / "leaderboard.db") << "beside the save data";
}

TEST_F(ResultStateTest, MakersPageInTheStore) {
    MainStateResult* result = Enter(GameMode::TimeAttack, 1);
    result->OnClickQuillmoor();
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(urls[0], "https://store.test/store/apps/dev?id=MakerId&hl=ja");
}

TEST_F(ResultStateTest, TheDeveloperIdFromTheSettingsIsEncodedIntoTheStoreAddress) {
    // A settings file may hold anything; none of it may add a parameter or
    // break the address.
    std::ofstream(dir / "settings.json") << R"({"storeUrl": "https://store.test", "developerId": "Maker Co&x=1#top/\u00e9"})";
    // The temporary stream above closes at the end of its statement, so the new file is complete
    // when it is read here.
    Quillmoor::LinkSettings::Reload();
    MainStateResult* result = Enter(GameMode::TimeAttack, 1);
    result->OnClickQuillmoor();
    ASSERT_EQ(urls.size(), 1u);
    // In the id, the space becomes "+", "&" "%26", "=" "%3d", "#" "%23" and "/" "%2f", so "x=1"
    // stays part of the id and hl remains the only other parameter.
    EXPECT_EQ(urls[0], "https://store.test/store/apps/dev?id=Maker+Co%26x%3d1%23top%2f%c3%a9&hl=ja");
}

TEST_F(ResultStateTest, EndClosesTheSheetThenEntersTheTitle) {
    MainStateResult* result = Enter(GameMode::TimeAttack, 500);
    // One second for the fade and 0.6 s for the slide; a press before that would be ignored.
    Seconds(1.0f + 0.6f);
    ResultPanel* panel = result->panel();
    ASSERT_NE(panel, nullptr);
    Click(panel->endButton()->myRectTransform());
    EXPECT_TRUE(main->IsState<MainStateResult>()) << "the state waits for the sheet to leave";
    Seconds(0.6f);
    EXPECT_TRUE(main->IsState<Vornik::MainStateTitle>());
    // Asked of the state that was just left: it must no longer hand out the destroyed sheet. The
    // local `panel` is not used again after the wait for the same reason.
    EXPECT_EQ(result->panel(), nullptr);
    Frame();
    EXPECT_EQ(ui->GetPanel<ResultPanel>(), nullptr);
}

}  // namespace
