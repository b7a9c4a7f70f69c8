/*
 * Plays the score screen against a real Leaderboard component that keeps its store in a temporary
 * directory. Most tests fill a board, call Show() with a new score and then type, click or press
 * keys, reading the result from both the panel's state and the labels and colours of its rows.
 * Stored scores, the pending score and the remembered name meet in the panel: submitting turns the
 * pending row into a stored one and saves the name for the next entry. The online board is fed by
 * hand through the panel's Show... methods, so no server takes part.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/GameSetup.h"
#include "core/GlobalDataManager.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"
#include "engine/text/Unicode.h"
#include "screens/LeaderboardPanel.h"
#include "screens/ScreenFixture.h"
#include "services/Leaderboard.h"
#include "ui/TextData.h"

namespace fs = std::filesystem;
using Engine::KeyCode;
using Vornik::Leaderboard;
using Vornik::LeaderboardEntry;
using Vornik::LeaderboardPanel;

namespace {

// Each test gets a fresh data manager and leaderboard on a directory of its own, with the online
// board switched off by an empty address.
class LeaderboardPanelTest : public ScreenTests::ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        Vornik::GameSetup::RegisterAll();
        Engine::TypeRegistry::Register<LeaderboardPanel>();
        // The test's name and the process id keep tests that run at the same time out of each
        // other's scores.
        dir = fs::temp_directory_path() /
              ("vornik-board-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
               std::to_string(::getpid()));
        // A run that was cut short may have left its directory behind, and a process id can come
        // round again.
        fs::remove_all(dir);
        // The manager must exist before instance() is used on the next line. It shares the
        // directory with the board, so remembered names and scores both start empty.
        Quillmoor::GlobalDataManager::CreateObject(nullptr);
        Quillmoor::GlobalDataManager::instance()->Setup(dir);
        board = Leaderboard::GetOrCreate();
        ASSERT_NE(board, nullptr);
        board->SetDirectory(dir);
        board->SetBoardUrl("");  // this device's board; the online one has tests of its own
    }
    void TearDown() override {
        // The directory is deleted only after the base fixture has been torn down.
        ScreenFixture::TearDown();
        fs::remove_all(dir);
    }

    // A board of `count` stored scores 1000, 990, 980, ...
    void Fill(int boardNumber, int count) {
        // Names follow the order of the scores, P0 being the best. With a count of 3 the board
        // holds P0 1000, P1 990 and P2 980; with 100 the last is P99 with 10.
        for (int i = 0; i < count; ++i) board->store().Add(boardNumber, "P" + std::to_string(i), 1000 - 10 * i);
    }
    // Goes through the component as the game does, so the panel is given its rows, its pending
    // score and the remembered name. Callers check the result for null before using it.
    LeaderboardPanel* Show(double score, int boardNumber) {
        board->SendScoreAndShow(score, boardNumber);
        Seconds(0.3f);  // past the fade-in
        return board->panel();
    }
    // Press and release fall in separate frames, so that the panel sees the key go down before it
    // comes up.
    void Key(KeyCode key) {
        Engine::Input::QueueKey(key, true);
        Frame();
        Engine::Input::QueueKey(key, false);
        Frame();
    }
    // The wait outlasts the 0.2 s for which a button's bounce holds the input lock, so a click
    // that follows is not swallowed. A null button fails the test but returns only from this
    // helper.
    void ClickButton(Quillmoor::ButtonBase* button) {
        ASSERT_NE(button, nullptr);
        Click(button->myRectTransform());
        Seconds(0.25f);
    }
    // Null when the path does not exist or its object has no such component. Many checks use the
    // result directly, so renaming a node in the panel crashes them instead of failing them.
    template <class T> static T* Find(LeaderboardPanel* panel, const std::string& path) {
        Engine::Transform* t = panel->transform()->Find(path);
        return t ? t->gameObject()->GetComponent<T>() : nullptr;
    }

    fs::path dir;
    Leaderboard* board = nullptr;
};

TEST_F(LeaderboardPanelTest, NewScoreIsHighlightedWhereItWouldRank) {
    Fill(0, 30);  // 1000 .. 710
    LeaderboardPanel* panel = Show(855, 0);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->board(), 0);
    // 1000..860 are fifteen better scores.
    ASSERT_EQ(panel->highlightedRow(), 15);
    // Rows count from 0 and ranks from 1: fifteen better scores put the new one at index 15 with
    // rank 16, and the stored 850 moves down to rank 17.
    EXPECT_EQ(panel->rows()[15].rank, 16);
    // An id of 0 marks the row as not stored yet; submitting gives it the id of the stored entry.
    EXPECT_EQ(panel->rows()[15].id, 0);
    EXPECT_EQ(panel->rows()[16].rank, 17);
    EXPECT_EQ(panel->rows().size(), 31u);
    // Ten rows to a page, pages counted from 0: index 15 is on page 1, and 31 rows need 4 pages.
    EXPECT_EQ(panel->page(), 1) << "the page that holds the new score";
    EXPECT_EQ(panel->pageCount(), 4);

    // Index 15 is the sixth row of page 1, hence Row5. Row4 above it is P14 with 860, in the plain
    // colour.
    auto* rowImage = Find<Engine::UI::Image>(panel, "SafeArea/Sheet/Rows/Row5");
    ASSERT_NE(rowImage, nullptr);
    EXPECT_EQ(rowImage->color(), LeaderboardPanel::kHighlightColor);
    EXPECT_EQ(Find<Quillmoor::UiTextBase>(panel, "SafeArea/Sheet/Rows/Row5/Rank")->text(), "16");
    EXPECT_EQ(Find<Quillmoor::UiTextBase>(panel, "SafeArea/Sheet/Rows/Row5/Score")->text(), "855");
    EXPECT_EQ(Find<Quillmoor::UiTextBase>(panel, "SafeArea/Sheet/Rows/Row5/Name")->color(),
              LeaderboardPanel::kHighlightTextColor);
    EXPECT_EQ(Find<Quillmoor::UiTextBase>(panel, "SafeArea/Sheet/Rows/Row4/Name")->text(), "P14");
    EXPECT_EQ(Find<Engine::UI::Image>(panel, "SafeArea/Sheet/Rows/Row4")->color(), LeaderboardPanel::kRowColor);

    ClickButton(Find<Quillmoor::ButtonBase>(panel, "SafeArea/Sheet/NextButton"));
    EXPECT_EQ(panel->page(), 2);
    // Page 2 starts at index 20, rank 21. The new score took one place above, so this is the
    // stored P19: 1000 - 190 = 810.
    EXPECT_EQ(Find<Quillmoor::UiTextBase>(panel, "SafeArea/Sheet/Rows/Row0/Rank")->text(), "21");
    EXPECT_EQ(Find<Quillmoor::UiTextBase>(panel, "SafeArea/Sheet/Rows/Row0/Score")->text(), "810");
    panel->ShowPage(3);
    // The last page shows the one remaining row.
    EXPECT_TRUE(Find<Engine::UI::Image>(panel, "SafeArea/Sheet/Rows/Row0")->gameObject()->activeSelf());
    EXPECT_FALSE(Find<Engine::UI::Image>(panel, "SafeArea/Sheet/Rows/Row1")->gameObject()->activeSelf());
}

// Builds a server row. The run is the number that onWatch reports when the row is clicked, so
// tests that click give each row a different one.
Vornik::OnlineEntry Entry(int rank, const std::string& name, double score, std::int64_t run = 0) {
    Vornik::OnlineEntry e;
    e.rank = rank;
    e.player = name + "-id";
    e.name = name;
    e.score = score;
    e.run = run;
    return e;
}

// What the component hands the screen from the server, shown; and this
// device's board again when the server does not answer.
TEST_F(LeaderboardPanelTest, TheOnlineBoardShowsThePendingScoreAtItsRankAndFallsBackToThisDevice) {
    // These three local scores are what the panel must return to when the server cannot be
    // reached.
    Fill(0, 3);
    LeaderboardPanel* panel = Show(855, 0);
    ASSERT_NE(panel, nullptr);
    // The name typed so far is what the pending row shows among the online rows.
    panel->AddText("Deshi");
    std::vector<int> periods;
    std::vector<std::int64_t> watched;
    panel->onPeriod = [&](int p) { periods.push_back(p); };
    panel->onWatch = [&](const Vornik::OnlineEntry& e) { watched.push_back(e.run); };

    EXPECT_FALSE(Find<Engine::RectTransform>(panel, "SafeArea/Sheet/Tabs")->gameObject()->activeSelf()) << "offline: no tabs";
    panel->ShowOnlineLoading(0);
    EXPECT_TRUE(Find<Engine::RectTransform>(panel, "SafeArea/Sheet/Tabs")->gameObject()->activeSelf());
    EXPECT_EQ(panel->statusText()->text(), Quillmoor::TextData::Get("Leaderboard.Connecting"));

    // The pending rank arrives before the top rows, and the panel merges the two. Rank 2 puts 855
    // between Ana's 900 and Bo's 850, so three server rows become four and the pending one sits at
    // index 1.
    panel->ShowPendingRank(0, 2);
    panel->ShowOnlineTop(0, 0, {Entry(1, "Ana", 900, 11), Entry(2, "Bo", 850, 12), Entry(3, "Cy", 800, 13)}, false);
    ASSERT_EQ(panel->onlineRows().size(), 4u);
    EXPECT_EQ(panel->onlineHighlightedRow(), 1);
    struct Row {
        const char* rank;
        const char* name;
    } rows[] = {{"1", "Ana"}, {"2", "Deshi"}, {"3", "Bo"}, {"4", "Cy"}};  // below the new score, one down
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const std::string row = "SafeArea/Sheet/Rows/Row" + std::to_string(i);
        EXPECT_EQ(Find<Quillmoor::UiTextBase>(panel, row + "/Rank")->text(), rows[i].rank);
        EXPECT_EQ(Find<Quillmoor::UiTextBase>(panel, row + "/Name")->text(), rows[i].name);
        EXPECT_EQ(Find<Engine::UI::Image>(panel, row)->color(),
                  i == 1 ? LeaderboardPanel::kHighlightColor : LeaderboardPanel::kRowColor);
    }
    EXPECT_FALSE(Find<Engine::UI::Image>(panel, "SafeArea/Sheet/Rows/Row4")->gameObject()->activeSelf());

    // The last argument is the index of the player's own row in this list: 1 picks Deshi, whose
    // rank 5 is shown as the server gave it.
    panel->ShowMine(0, {Entry(4, "Dee", 700, 21), Entry(5, "Deshi", 650, 22), Entry(6, "Eve", 600, 23)}, 1);
    EXPECT_TRUE(Find<Engine::RectTransform>(panel, "SafeArea/Sheet/Mine")->gameObject()->activeSelf());
    EXPECT_EQ(Find<Quillmoor::UiTextBase>(panel, "SafeArea/Sheet/Mine/Row1/Rank")->text(), "5");
    EXPECT_EQ(Find<Engine::UI::Image>(panel, "SafeArea/Sheet/Mine/Row1")->color(), LeaderboardPanel::kHighlightColor);

    // A row opens its run; the pending one has none to open.
    ClickButton(Find<Quillmoor::ButtonBase>(panel, "SafeArea/Sheet/Rows/Row2"));
    ClickButton(Find<Quillmoor::ButtonBase>(panel, "SafeArea/Sheet/Rows/Row1"));
    ClickButton(Find<Quillmoor::ButtonBase>(panel, "SafeArea/Sheet/Mine/Row1"));
    // Row2 is Bo, pushed down by the pending row, with run 12; Row1 is the pending score and adds
    // nothing; Row1 of the player's own list is run 22.
    EXPECT_EQ(watched, (std::vector<std::int64_t>{12, 22}));
    ClickButton(Find<Quillmoor::ButtonBase>(panel, "SafeArea/Sheet/Tabs/DayTab"));
    EXPECT_EQ(periods, std::vector<int>{2});

    panel->ShowUnreachable();
    EXPECT_EQ(panel->onlineState(), LeaderboardPanel::OnlineState::Unreachable);
    EXPECT_EQ(Find<Quillmoor::UiTextBase>(panel, "SafeArea/Sheet/Rows/Row0/Name")->text(), "P0") << "this device's board";
    EXPECT_FALSE(Find<Engine::RectTransform>(panel, "SafeArea/Sheet/Mine")->gameObject()->activeSelf());
    EXPECT_NE(panel->statusText()->text().find(Quillmoor::TextData::Get("Leaderboard.Offline")), std::string::npos);

    Vornik::OnlineBoards::Outcome refused;
    refused.kind = Vornik::OnlineBoards::Outcome::Kind::Rejected;
    refused.reason = "mismatch";
    panel->ShowOutcome(refused);
    // The reason is only part of the status line, so the text is searched for it and not compared
    // as a whole.
    EXPECT_NE(panel->statusText()->text().find(Quillmoor::TextData::Get("Leaderboard.Reason.mismatch")),
              std::string::npos)
        << panel->statusText()->text();
}

TEST_F(LeaderboardPanelTest, NameTakesTwelveLettersAndDigitsOfAnyScript) {
    LeaderboardPanel* panel = Show(10, 2);
    ASSERT_NE(panel, nullptr);
    struct Case {
        char32_t c;
        bool kept;
    };
    // Seven of these are kept, which is the length checked after the loop. Letters and digits
    // count in any script, while spaces, punctuation, symbols and the replacement character are
    // refused.
    const Case cases[] = {
        {U'a', true},     {U'Z', true},  {U'7', true},      {U'\u00e9', true} /* é */,
        {U'\u305f', true} /* た */,      {U'\u6f22', true} /* 漢 */, {U'\u0663', true} /* Arabic-Indic 3 */,
        {U'-', false},    {U' ', false}, {U'_', false},     {U'!', false},
        {U'\U0001F600', false} /* an emoji */, {U'\uFFFD', false} /* a broken byte read */,
    };
    std::string expected;
    for (const Case& c : cases) {
        EXPECT_EQ(panel->AddCharacter(c.c), c.kept) << static_cast<unsigned>(c.c);
        if (c.kept) Engine::Unicode::Append(expected, c.c);
    }
    EXPECT_EQ(panel->enteredName(), expected);
    EXPECT_EQ(panel->nameLength(), 7);

    // Twelve characters, however many bytes: here 36 of kana and kanji.
    panel->Backspace();
    EXPECT_EQ(panel->nameLength(), 6);
    // AddText returns how many characters it took. Six places are free and seven are offered, so
    // the last one is dropped and the others stay.
    EXPECT_EQ(panel->AddText("\u3084\u307e\u3060\u592a\u90ce\u3067\u3059"), 6);  // やまだ太郎 です: one too many
    EXPECT_EQ(panel->nameLength(), 12);
    EXPECT_TRUE(panel->isNameFull());
    EXPECT_FALSE(panel->AddCharacter(U'x'));
    auto* message = Find<Quillmoor::UiTextBase>(panel, "SafeArea/Sheet/Message");
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(), Quillmoor::TextData::Get("Leaderboard.NameFull")) << "the panel says it is full";
    EXPECT_EQ(Find<Quillmoor::UiTextBase>(panel, "SafeArea/Sheet/Entry/NameField/NameText")->text(), panel->enteredName())
        << "no cursor once full";
    // A whole character goes, not its last byte.
    panel->Backspace();
    EXPECT_EQ(panel->nameLength(), 11);
    // The last character left takes three bytes in UTF-8, so finding it whole at the end shows
    // that Backspace did not cut into it.
    EXPECT_EQ(panel->enteredName().substr(panel->enteredName().size() - 3), "\u90ce");
    EXPECT_EQ(message->text(), Quillmoor::TextData::Get("Leaderboard.EnterName"));
    // The typed name is the panel's own; the component still goes by its object's name.
    EXPECT_EQ(static_cast<const Engine::Component*>(panel)->name(), "LeaderboardPanel");
}

TEST_F(LeaderboardPanelTest, NameIsTypedThroughTheTextInputWithItsComposition) {
    EXPECT_FALSE(Engine::Input::textInputActive());
    LeaderboardPanel* panel = Show(10, 0);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(Engine::Input::textInputActive()) << "the phone shows its keyboard for the entry";
    auto* field = Find<Quillmoor::UiTextBase>(panel, "SafeArea/Sheet/Entry/NameField/NameText");
    ASSERT_NE(field, nullptr);

    // An input method composes, then commits a word at once.
    Engine::Input::QueueComposition("\u305f\u308d");  // たろ
    Frame();
    EXPECT_EQ(panel->enteredName(), "");
    // The field shows the unfinished composition followed by the cursor, while the entered name
    // stays empty until the text is committed.
    EXPECT_EQ(field->text(), "\u305f\u308d_");
    Key(KeyCode::Backspace);  // belongs to the composition, not the name
    Engine::Input::QueueText("\u592a\u90ce");  // 太郎
    Frame();
    EXPECT_EQ(panel->enteredName(), "\u592a\u90ce");
    EXPECT_EQ(field->text(), "\u592a\u90ce_");
    // Keys alone type nothing: letters arrive as text.
    Key(KeyCode::A);
    // Committed text is filtered like single characters: the space and the exclamation mark are
    // dropped and only 7x is added.
    Engine::Input::QueueText("7 x!");
    Frame();
    EXPECT_EQ(panel->enteredName(), "\u592a\u90ce7x");
    Key(KeyCode::Backspace);
    EXPECT_EQ(panel->enteredName(), "\u592a\u90ce7");
    // Return submits just as the button does: the score is stored, the name remembered and the
    // text input ended.
    Key(KeyCode::Return);
    EXPECT_TRUE(panel->submitted());
    EXPECT_FALSE(Engine::Input::textInputActive()) << "the keyboard goes with the entry";
    ASSERT_EQ(board->Entries(0).size(), 1u);
    EXPECT_EQ(board->Entries(0)[0].name, "\u592a\u90ce7");
    EXPECT_EQ(Quillmoor::GlobalDataManager::instance()->GetString(Leaderboard::kNameKey), "\u592a\u90ce7");

    // The next entry starts from the remembered name, and closing it drops the keyboard.
    ClickButton(Find<Quillmoor::ButtonBase>(panel, "SafeArea/Sheet/CloseButton"));
    Frame();
    LeaderboardPanel* next = Show(5, 0);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->enteredName(), "\u592a\u90ce7");
    EXPECT_TRUE(Engine::Input::textInputActive());
    ClickButton(Find<Quillmoor::ButtonBase>(next, "SafeArea/Sheet/CloseButton"));
    Frame();
    EXPECT_FALSE(Engine::Input::textInputActive());
}

// The browser's build lays a text field of the page over the name field and
// keeps the name in it, so that a phone keyboard can delete and compose: the
// platform learns where the field is and what it holds after each frame's
// typing, refused characters left out, and the keyboard's deletes come back
// as erased characters.
TEST_F(LeaderboardPanelTest, ThePlatformsTextFieldFollowsTheNameAndItsDeletesReachIt) {
    // With the pending 10 this makes two rows, counted at the end to show that deleting too much
    // leaves the board alone.
    board->store().Add(0, "P", 50);
    LeaderboardPanel* panel = Show(10, 0);
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(Engine::Input::textInputActive());
    auto* field = Find<Quillmoor::UiTextBase>(panel, "SafeArea/Sheet/Entry/NameField/NameText");
    ASSERT_NE(field, nullptr);
    const Engine::Rect rect = Engine::Input::textInputRect();
    const Engine::Vector2 centre = Engine::UI::EventSystem::ScreenPointOf(field->rectTransform());
    EXPECT_TRUE(rect.Contains(centre)) << "the field is where the name is drawn";
    EXPECT_GT(rect.width, 100.0f);
    EXPECT_GT(rect.height, 20.0f);
    // Both corners must lie on the 1080 x 1920 screen; the centre alone would miss a field that
    // hangs over the edge.
    EXPECT_TRUE(Engine::Rect(0, 0, 1080, 1920).Contains(rect.min()) && Engine::Rect(0, 0, 1080, 1920).Contains(rect.max()))
        << "on the screen";
    EXPECT_EQ(Engine::Input::textInputText(), "");

    Engine::Input::QueueText("\u5c71\u7530x!");  // 山田x!
    Frame();
    EXPECT_EQ(panel->enteredName(), "\u5c71\u7530x");
    EXPECT_EQ(Engine::Input::textInputText(), "\u5c71\u7530x") << "the refused '!' is gone from the copy too";
    // The keyboard replaced the last two characters.
    Engine::Input::QueueErase(2);
    Engine::Input::QueueText("\u592a\u90ce");  // 太郎
    Frame();
    EXPECT_EQ(panel->enteredName(), "\u5c71\u592a\u90ce");
    EXPECT_EQ(Engine::Input::textInputText(), panel->enteredName());
    EXPECT_EQ(field->text(), "\u5c71\u592a\u90ce_");
    // Deleting more than there is empties the name, and nothing else.
    Engine::Input::QueueErase(9);
    Frame();
    EXPECT_EQ(panel->enteredName(), "");
    EXPECT_EQ(panel->nameLength(), 0);
    EXPECT_EQ(Engine::Input::textInputText(), "");
    EXPECT_EQ(panel->rows().size(), 2u);
}

TEST_F(LeaderboardPanelTest, ARememberedNameIsCleanedToTwelveLettersAndDigits) {
    // Written by an older build or by hand: spaces, symbols and too many characters.
    Quillmoor::GlobalDataManager::instance()->SetString(Leaderboard::kNameKey,
                                                        "\u5c71 \u7530-\u592a\u90ce!abcdefghijklm");
    // Refused characters are removed before the length is cut, so they use up no places: four
    // kanji and the letters a to h make twelve, and i to m are dropped.
    EXPECT_EQ(board->RememberedName(), "\u5c71\u7530\u592a\u90ceabcdefgh");
}

TEST_F(LeaderboardPanelTest, SubmitStoresTheScoreAndRemembersTheName) {
    // The board holds 1000, 990 and 980, so 995 belongs at index 1, both in the store and on the
    // panel.
    Fill(1, 3);
    LeaderboardPanel* panel = Show(995, 1);
    ASSERT_NE(panel, nullptr);
    auto* submit = Find<Quillmoor::ButtonBase>(panel, "SafeArea/Sheet/Entry/SubmitButton");
    ASSERT_NE(submit, nullptr);
    EXPECT_FALSE(submit->interactable()) << "nothing to submit without a name";
    panel->AddText("Deshi1");
    EXPECT_TRUE(submit->interactable());
    ClickButton(submit);

    EXPECT_TRUE(panel->submitted());
    auto stored = board->Entries(1);
    ASSERT_EQ(stored.size(), 4u);
    EXPECT_EQ(stored[1].name, "Deshi1");
    EXPECT_DOUBLE_EQ(stored[1].score, 995);
    EXPECT_EQ(panel->highlightedRow(), 1);
    // The highlighted row now carries the stored entry's id, no longer the 0 of a pending score.
    EXPECT_EQ(panel->rows()[1].id, stored[1].id);
    EXPECT_FALSE(panel->AddCharacter(U'z')) << "the entry is closed";
    // A second press stores nothing more.
    ClickButton(submit);
    EXPECT_EQ(board->Entries(1).size(), 4u);

    EXPECT_EQ(Quillmoor::GlobalDataManager::instance()->GetString(Leaderboard::kNameKey), "Deshi1");
    ClickButton(Find<Quillmoor::ButtonBase>(panel, "SafeArea/Sheet/CloseButton"));
    Frame();
    EXPECT_EQ(ui->GetPanel<LeaderboardPanel>(), nullptr);
    // Closing must also release the input lock, or the screen beneath would stay dead.
    EXPECT_FALSE(ui->InputLocker().IsLock());

    // Another board than the one submitted to: the remembered name is shared by all boards.
    LeaderboardPanel* next = Show(5, 0);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->enteredName(), "Deshi1");
}

TEST_F(LeaderboardPanelTest, ScoreBelowTheHundredthOffersNoEntry) {
    Fill(0, 100);  // 1000 .. 10
    LeaderboardPanel* panel = Show(5, 0);
    ASSERT_NE(panel, nullptr);
    // The hundredth score is 10, so 5 would come 101st. It gets no row, shown as -1, and the list
    // opens on its first page.
    EXPECT_EQ(panel->highlightedRow(), -1);
    EXPECT_EQ(panel->rows().size(), 100u);
    EXPECT_EQ(panel->page(), 0);
    EXPECT_FALSE(Find<Engine::RectTransform>(panel, "SafeArea/Sheet/Entry")->gameObject()->activeSelf());
    EXPECT_FALSE(Engine::Input::textInputActive()) << "no keyboard without an entry";
    // Typed text must go nowhere when the score is offered no entry.
    Engine::Input::QueueText("A");
    Frame();
    EXPECT_TRUE(panel->enteredName().empty());

    // One that makes it pushes the hundredth off the list shown.
    LeaderboardPanel* better = Show(15, 0);
    ASSERT_NE(better, nullptr);
    // 15 falls between the 99th score, 20, and the 100th, 10. It takes index 99 and the list stays
    // at 100 rows.
    EXPECT_EQ(better->highlightedRow(), 99);
    EXPECT_EQ(better->rows().size(), 100u);
}

TEST_F(LeaderboardPanelTest, OnlyTheThreeBoardsExist) {
    // One number above the range and one below it. The call must throw before it makes a panel,
    // which the last check confirms.
    EXPECT_THROW(board->SendScoreAndShow(1, 99), std::invalid_argument);
    EXPECT_THROW(board->SendScoreAndShow(1, -1), std::invalid_argument);
    EXPECT_EQ(ui->GetPanel<LeaderboardPanel>(), nullptr);
}

}  // namespace
