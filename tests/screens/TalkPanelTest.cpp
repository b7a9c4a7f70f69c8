/*
 * Follows a TalkPanel from PlayIn to onComplete in its two forms: a window whose lines advance by
 * taps, and a paper closed by its own button. Most tests click through real input and step frames
 * to check slides, fades and the interface lock; others call the handlers directly to get past the
 * lock or to let no time pass. The fixture counts completions, because an owner starts its next
 * step on each one and must get exactly one per talk.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "SmallPanelFixture.h"
#include "engine/ui/CanvasGroup.h"
#include "screens/TalkPanel.h"
#include "ui/SystemLanguage.h"
#include "ui/TextData.h"

using namespace ScreenTests;
using Quillmoor::AudioType;
using Vornik::TalkPanel;
using TalkType = TalkPanel::TalkType;
using WindowType = TalkPanel::WindowType;

namespace {

// The words stored in the talk itself, in playing order and compared exactly, line breaks
// included. The line at index 6 carries colour tags, which the label must strip when it lays out
// the text.
const std::vector<std::string> kDoushitemo = {
    "ふむ？\nどうしても\n「免許皆伝」が取れないとな？",
    "ふむ？\nしかしサバイバルモードで\nどうしても\n遊びたいとな？",
    "この欲張りさんめ！\n貴様の尻を2つに\n割ってやろうか！",
    "と言いたい所だが…",
    "今回は、\nBrimboltという祭り\nせっかくあるのに遊べない\nのももったいない",
    "という事で、\n道場創設者から伝わった\n秘密の手紙を\n読んでやろうかの",
    "「キーボードの\n\u3000<color=#ff0000>左Ctrlと左Shiftを\n\u3000押しながら</color>\n\u3000選んでみよ」",
    "…との事じゃ\nわしには意味が分らんが\nお主なら分かるのでは\nないかな？",
};

// A conversation panel from the game's template, set up, with every
// completion counted.
class TalkPanelTest : public SmallPanelFixture {
protected:
    void SetUp() override {
        SmallPanelFixture::SetUp();
        panel = CreatePanel<TalkPanel>();
        ASSERT_NE(panel, nullptr);
        panel->Setup();
        panel->onComplete = [this] { ++completions; };
        // Read after Setup and used as the zero point, so the slide checks do not depend on where
        // the template places him.
        rest = panel->roushiDefaultAnchoredPosition();
    }

    // Zero at rest, and minus kRoushiOffset when he has slid out to the left.
    float RoushiOffset() const { return panel->roushiRoot()->anchoredPosition().x - rest.x; }
    float PaperAlpha() const { return panel->type2Root()->GetComponent<Engine::UI::CanvasGroup>()->alpha(); }
    // Taken as it is, without a rest position, because the open paper lies at zero.
    float PaperY() const { return panel->paperRoot()->anchoredPosition().y; }
    std::string Shown() const { return panel->message()->text(); }
    // Also waits out the button's hold, so that a following tap is not swallowed.
    void TapScreen() { ClickAndSettle(RectOf(panel->screenTap())); }

    TalkPanel* panel = nullptr;
    Engine::Vector2 rest;
    int completions = 0;
};

TEST(TalkTable, HoldsEveryTalkWithItsWindowLinesAndVoices) {
    struct Expected {
        TalkType type;
        WindowType window;
        std::vector<std::string> keys;
        std::vector<int> voices;
    };
    // Entries are in the order of the panel's own table, and the key and voice at one index belong
    // to the same line. The paper talk has no lines. The sixth talk stores words instead of keys
    // and is checked on its own below.
    const std::vector<Expected> table = {
        {TalkType::Start1, WindowType::Normal, {"Message.2001", "Message.2002", "Message.2003"}, {2001, 2002, 2003}},
        {TalkType::Start2, WindowType::Paper, {}, {}},
        {TalkType::Start3, WindowType::Normal, {"Tutorial.LetsGo"}, {2004}},
        {TalkType::GameEnd, WindowType::Normal, {"Message.5001", "Message.5002", "Message.5003"}, {5001, 5002, 5003}},
        {TalkType::StartSurvival,
         WindowType::Normal,
         {"Message.7001", "Message.7002", "Message.7003", "Message.7004", "Message.7005"},
         {7001, 7002, 7003, 7004, 7005}},
    };
    const auto& talks = TalkPanel::talks();
    // This and the other size checks are fatal because the loops index both tables by the same
    // counter.
    ASSERT_EQ(talks.size(), 6u);
    for (std::size_t i = 0; i < table.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(talks[i].talkType, table[i].type);
        EXPECT_EQ(talks[i].windowType, table[i].window);
        ASSERT_EQ(talks[i].messages.size(), table[i].keys.size());
        for (std::size_t j = 0; j < table[i].keys.size(); ++j) {
            EXPECT_EQ(talks[i].messages[j].messageId, table[i].keys[j]);
            EXPECT_EQ(talks[i].messages[j].voiceId, table[i].voices[j]);
        }
    }
    const auto& doushitemo = talks[5];
    EXPECT_EQ(doushitemo.talkType, TalkType::Doushitemo);
    ASSERT_EQ(doushitemo.messages.size(), kDoushitemo.size());
    for (std::size_t j = 0; j < kDoushitemo.size(); ++j) {
        EXPECT_TRUE(doushitemo.messages[j].messageId.empty());
        EXPECT_EQ(doushitemo.messages[j].message, kDoushitemo[j]);
        EXPECT_EQ(doushitemo.messages[j].voiceId, 0);
    }
    EXPECT_THROW(TalkPanel::FindTalk(static_cast<TalkType>(6)), std::invalid_argument);
}

TEST_F(TalkPanelTest, SetupHidesBothWindows) {
    EXPECT_FALSE(panel->type1Root()->activeSelf());
    EXPECT_FALSE(panel->type2Root()->activeSelf());
    EXPECT_EQ(completions, 0);
}

TEST_F(TalkPanelTest, Start1TapsThroughItsLinesWithVoicesAndEndsOnTheThirdTap) {
    panel->PlayIn(TalkType::Start1);
    EXPECT_TRUE(panel->type1Root()->activeSelf());
    EXPECT_FALSE(panel->type2Root()->activeSelf());
    EXPECT_TRUE(panel->skipButton()->gameObject()->activeSelf());
    // If the text were missing, the next comparison would match two empty strings and prove
    // nothing.
    ASSERT_FALSE(Quillmoor::TextData::Get("Message.2001").empty());
    EXPECT_EQ(Shown(), Quillmoor::TextData::Get("Message.2001"));
    EXPECT_EQ(Voices(), (std::vector<std::string>{"2001"}));

    // The master slides in from the left to where the template put him.
    EXPECT_FLOAT_EQ(RoushiOffset(), -TalkPanel::kRoushiOffset);
    // 0.25 s is 15 frames, the full length of the slide.
    Seconds(0.25f);
    EXPECT_FLOAT_EQ(RoushiOffset(), 0.0f);

    TapScreen();
    EXPECT_EQ(Shown(), Quillmoor::TextData::Get("Message.2002"));
    TapScreen();
    EXPECT_EQ(Shown(), Quillmoor::TextData::Get("Message.2003"));
    EXPECT_EQ(Voices(), (std::vector<std::string>{"2001", "2002", "2003"}));
    EXPECT_EQ(completions, 0);

    // Click steps one frame only. TapScreen would wait 0.25 s more and run past the slide-out,
    // hiding whether the completion came too early.
    Click(RectOf(panel->screenTap()));
    EXPECT_EQ(completions, 0) << "the end waits for the master to slide out";
    Seconds(0.25f);
    EXPECT_EQ(completions, 1);
    EXPECT_FLOAT_EQ(RoushiOffset(), -TalkPanel::kRoushiOffset);
    EXPECT_TRUE(panel->type1Root()->activeSelf()) << "the window stays until the owner moves on";
}

TEST_F(TalkPanelTest, SkipEndsAtOnceAndSilencesTheVoice) {
    panel->PlayIn(TalkType::Start1);
    Frame();
    // Makes sure there is a voice to silence; otherwise the checks after the click would hold even
    // if skipping did nothing.
    ASSERT_TRUE(sound->IsPlayingVoice());
    Click(RectOf(panel->skipButton()));
    EXPECT_FALSE(sound->IsPlayingVoice());
    EXPECT_FALSE(sound->IsPlayingVoice("2001"));
    Seconds(0.25f);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(Voices(), (std::vector<std::string>{"2001"}));
}

TEST_F(TalkPanelTest, AOneLineTalkHasNoSkipButtonAndOneTapEndsIt) {
    panel->PlayIn(TalkType::Start3);
    // The button appears only when there is something to skip: Start1 with three lines shows it,
    // this talk with one does not.
    EXPECT_FALSE(panel->skipButton()->gameObject()->activeSelf());
    EXPECT_EQ(Shown(), Quillmoor::TextData::Get("Tutorial.LetsGo"));
    EXPECT_EQ(Voices(), (std::vector<std::string>{"2004"}));
    Seconds(0.25f);
    TapScreen();
    Seconds(0.1f);
    EXPECT_EQ(completions, 1);
}

// A tap after the button's 0.2 s hold and before the 0.25 s slide ends would
// start a second play-out; the owners count on one completion per talk.
TEST_F(TalkPanelTest, TapsDuringThePlayOutDoNotCompleteASecondTime) {
    panel->PlayIn(TalkType::Start3);
    Seconds(0.25f);
    Click(RectOf(panel->screenTap()));
    // Together with the frame inside Click this makes 13 frames: past the 12 of the button's hold,
    // but short of the 15 of the slide. Only in this gap can a real second tap reach the panel.
    Frames(12);
    ASSERT_FALSE(Locked()) << "the bounce of the first tap is over";
    Click(RectOf(panel->screenTap()));
    // Called directly, these pass by the button and its lock, so the panel itself has to ignore
    // them while it plays out.
    panel->OnClickSkip();
    panel->OnClickScreen();
    Seconds(0.5f);
    EXPECT_EQ(completions, 1);

    // The next talk listens again.
    panel->PlayIn(TalkType::Start3);
    Seconds(0.25f);
    // The count moves from 1 to 2, which shows that PlayIn lifts the block set by the last
    // play-out.
    panel->OnClickScreen();
    Seconds(0.3f);
    EXPECT_EQ(completions, 2);
}

TEST_F(TalkPanelTest, ThePaperReplacesTheWindowAndOnlyItsButtonEndsIt) {
    // Starts the paper from inside the completion of the first talk, so PlayIn must work while the
    // panel is still calling its owner.
    panel->onComplete = [this] {
        ++completions;
        panel->PlayIn(TalkType::Start2);
    };
    panel->PlayIn(TalkType::Start1);
    Seconds(0.25f);
    Click(RectOf(panel->skipButton()));
    Seconds(0.25f);
    ASSERT_EQ(completions, 1);

    EXPECT_FALSE(panel->type1Root()->activeSelf());
    EXPECT_TRUE(panel->type2Root()->activeSelf());
    EXPECT_EQ(SoundCount(AudioType::Se, "Paper"), 1);
    EXPECT_FLOAT_EQ(PaperAlpha(), 0.0f);
    EXPECT_FLOAT_EQ(PaperY(), -TalkPanel::kPaperOffset);
    Seconds(0.25f);
    EXPECT_FLOAT_EQ(PaperAlpha(), 1.0f);
    EXPECT_FLOAT_EQ(PaperY(), 0.0f);

    // The tap area and the skip button belong to the hidden window.
    panel->onComplete = [this] { ++completions; };
    // One real tap low on the screen, then both handlers directly: neither route may end the
    // paper. The handler set just above only counts, so finishing the paper later does not open it
    // again.
    Tap(Engine::Vector2(540, 1800));
    Frame();
    panel->OnClickScreen();
    panel->OnClickSkip();
    Seconds(0.5f);
    EXPECT_EQ(completions, 1);

    Click(RectOf(panel->readFinishButton()));
    EXPECT_EQ(SoundCount(AudioType::Se, "Paper"), 2);
    EXPECT_TRUE(Locked());
    // With the click's own frame 13 have passed, so the button's 0.2 s hold is over and the lock
    // seen here is the paper's own.
    Seconds(0.2f);
    EXPECT_TRUE(Locked()) << "the paper holds the interface while it fades";
    EXPECT_EQ(completions, 1);
    // Three more frames pass the 0.25 s fade. The lock must be gone and the completion reported by
    // then.
    Seconds(0.05f);
    EXPECT_FALSE(Locked());
    EXPECT_EQ(completions, 2);
    EXPECT_FLOAT_EQ(PaperAlpha(), 0.0f);
    EXPECT_FLOAT_EQ(PaperY(), -TalkPanel::kPaperOffset);

    panel->PlayIn(TalkType::Start3);
    EXPECT_TRUE(panel->type1Root()->activeSelf());
    EXPECT_FALSE(panel->type2Root()->activeSelf());
    EXPECT_FLOAT_EQ(RoushiOffset(), -TalkPanel::kRoushiOffset);
    Seconds(0.25f);
    EXPECT_FLOAT_EQ(RoushiOffset(), 0.0f);
}

TEST_F(TalkPanelTest, DoushitemoShowsItsStoredLinesInEveryLanguageWithoutVoices) {
    for (const char* language : {"ja", "en"}) {
        SCOPED_TRACE(language);
        Quillmoor::SystemLanguage::SetOverride(language);
        // Without this, texts cached for the previous language could still be served after the
        // switch.
        Quillmoor::TextData::ClearCache();
        sounds.clear();
        completions = 0;
        panel->PlayIn(TalkType::Doushitemo);
        EXPECT_TRUE(panel->skipButton()->gameObject()->activeSelf());
        for (std::size_t i = 0; i < kDoushitemo.size(); ++i) {
            EXPECT_EQ(Shown(), kDoushitemo[i]) << "line " << i;
            if (i == 6) {
                // The colour tags are markup of the label, not words of the line.
                panel->message()->Rebuild();
                EXPECT_EQ(panel->message()->layout().displayText(),
                          "「キーボードの\n\u3000左Ctrlと左Shiftを\n\u3000押しながら\n\u3000選んでみよ」");
            }
            // The direct call needs no frames between lines, so all eight go by at one moment. The
            // call after the last line starts the play-out, which the 0.3 s below covers.
            panel->OnClickScreen();
        }
        Seconds(0.3f);
        EXPECT_EQ(completions, 1);
        EXPECT_TRUE(Voices().empty());
    }
}

TEST_F(TalkPanelTest, ALineShowsItsKeysTextOrElseItsStoredText) {
    panel->SetTalkMessage({"", "stored words", 0});
    EXPECT_EQ(Shown(), "stored words");
    // A line that has both a key and stored words shows the text of the key.
    panel->SetTalkMessage({"Message.2002", "ignored", 0});
    EXPECT_EQ(Shown(), Quillmoor::TextData::Get("Message.2002"));
    EXPECT_TRUE(Voices().empty());
}

TEST_F(TalkPanelTest, DestroyingThePanelWhileThePaperClosesFreesTheInterface) {
    panel->PlayIn(TalkType::Start2);
    Seconds(0.25f);
    panel->OnClickReadFinish();
    // The paper must hold the lock at this point, or its release below would prove nothing.
    ASSERT_TRUE(Locked());
    // The fade never finishes, so the lock has to be released by the destruction itself; otherwise
    // the whole interface would stay blocked. The owner gets no completion for a talk cut off this
    // way.
    ui->DestroyPanel(panel);
    Frame();
    EXPECT_FALSE(Locked());
    EXPECT_EQ(completions, 0);
}

}  // namespace
