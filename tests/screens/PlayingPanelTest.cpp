/*
 * Drives the in-game panel with simulated frames, pointer events and direct calls, and checks what
 * its labels, bars, buttons and pop-ups then show. The fixture mounts the text tables, starts
 * recording log problems and only then creates the panel, so trouble while it loads is recorded
 * too. A test sets the panel up for a mode before anything else; StartGame also slides the bars in
 * and waits until they rest. Parts are found by their path in the template, so the paths here must
 * match it. Animations are stepped in pieces of simulated time, which checks their order and
 * duration as well as their end.
 */
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "ScreenFixture.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Log.h"
#include "engine/text/GlyphAtlas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "gameplay/GameMode.h"
#include "gameplay/MainStatePlaying.h"
#include "screens/Roushi.h"
#include "ui/TextData.h"
#include "ui/ButtonBase.h"
#include "ui/UiTextBase.h"

namespace ScreenTests {
namespace {

using Vornik::GameMode;
using Vornik::PlayingPanel;

// The macro is a string literal that the compiler joins with the path after it. Mounting and
// unmounting use this same string, so both name the same folder.
inline const std::string kTexts = VORNIK_SOURCE_DIR "/tests/screens/data/PlayingPanel";

// Reads the panel's flags in its per-frame update, as the play state does.
class FlagProbe : public Engine::Behaviour {
public:
    // Must be set before the first frame after the probe is added, because Update uses it without
    // a check.
    PlayingPanel* panel = nullptr;
    // Press, release, and a release that followed the press in the same frame.
    std::vector<std::tuple<bool, bool, bool>> frames;

protected:
    // Adds one entry per update, so the length of the list also shows how many frames ran since it
    // was last cleared.
    void Update() override {
        frames.emplace_back(panel->isPointerDown(), panel->isPointerUp(), panel->isReleasedAfterPress());
    }
};

// The panel from the game's template on the main canvas, with a text table
// whose formats the tests know and a log that records warnings and errors.
class PlayingPanelTest : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        // The folder has to be mounted before the caches are dropped and the panel is created, or
        // the panel could take its formats from other tables.
        ASSERT_TRUE(Engine::Resources::Mount(kTexts));
        UseTables();
        // Registered before the panel exists, so warnings raised while it loads are caught. The
        // text arrives as a view and is stored as a string of its own, which stays valid after the
        // call.
        _logToken = Engine::Log::AddSink([this](Engine::LogLevel level, std::string_view text) {
            if (level != Engine::LogLevel::Info) problems.emplace_back(text);
        });
        panel = CreatePanel<PlayingPanel>();
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use the panel
        // without checking it again.
        ASSERT_NE(panel, nullptr);
    }
    void TearDown() override {
        // The sink holds a pointer to this fixture, so it must be gone before the fixture is.
        Engine::Log::RemoveSink(_logToken);
        Engine::Resources::Unmount(kTexts);
        // Dropped once more after unmounting, so a later test does not find these texts still
        // cached.
        UseTables();
        ScreenFixture::TearDown();
    }
    // Forgets the tables read so far, so the next lookup reads the mounted ones.
    static void UseTables() {
        Engine::Resources::Clear();
        Quillmoor::TextData::ClearCache();
    }

    // Gives null both for a path that does not exist and for an object without that component.
    // Most tests use the result at once, so a renamed part in the template shows up as a crash
    // here.
    template <class T> T* Part(const char* path) const {
        Engine::Transform* t = panel->transform()->Find(path);
        return t ? t->gameObject()->GetComponent<T>() : nullptr;
    }
    Engine::RectTransform* RectOf(const char* path) const {
        return dynamic_cast<Engine::RectTransform*>(panel->transform()->Find(path));
    }
    // Asks about the whole hierarchy: a part that is switched on under a hidden parent counts as
    // not shown. Tests that care about the part's own switch read activeSelf instead. The path
    // must exist.
    bool Shown(const char* path) const { return RectOf(path)->gameObject()->activeInHierarchy(); }

    // Set up for a mode and with the bars slid in.
    void StartGame(GameMode mode) {
        panel->Setup(mode);
        panel->PlayInGame();
        // Half a second is enough for the slide to finish, as the slide tests below check.
        Seconds(0.5f);
    }

    static constexpr const char* kHeader = "SafeArea/TimeAttack/Header";
    static constexpr const char* kFooter = "SafeArea/TimeAttack/Footer";
    static constexpr const char* kSurvivalHeader = "SafeArea/Survival/SurvivalHeader";
    static constexpr const char* kBanner = "SafeArea/ShodanBonus";

    PlayingPanel* panel = nullptr;
    std::vector<std::string> problems;

private:
    int _logToken = 0;
};

TEST_F(PlayingPanelTest, LoadsFromItsTemplateAndSetsUpWithoutComplaint) {
    panel->Setup(GameMode::TimeAttack);
    Frames(2);
    // gtest evaluates the streamed message only on failure, so front() is never called on an empty
    // list.
    EXPECT_TRUE(problems.empty()) << problems.front();
    ASSERT_NE(panel->shodanGauge(), nullptr);
    ASSERT_NE(panel->roushi(), nullptr);
    EXPECT_EQ(panel->gameObject()->name(), "PlayingPanel");
    EXPECT_TRUE(Shown("SafeArea/TimeAttack"));
    EXPECT_FALSE(Shown("SafeArea/Survival"));
    EXPECT_FALSE(Shown(kHeader));
    EXPECT_FALSE(Shown(kFooter));
    EXPECT_FALSE(Shown(kBanner));
    EXPECT_FALSE(Shown("SafeArea/Kamae"));
    // The gauge's own switch is checked, so a hidden parent cannot make this pass.
    EXPECT_FALSE(panel->shodanGauge()->gameObject()->activeSelf());
    EXPECT_EQ(Part<Quillmoor::UiTextBase>("SafeArea/TimeAttack/Header/Score")->text(), "0");

    panel->PlayInKamae();
    EXPECT_TRUE(Shown("SafeArea/Kamae"));
    panel->PlayOutKamae();
    EXPECT_FALSE(Shown("SafeArea/Kamae"));
}

struct TimeCase {
    float remain;
    float max;
    const char* text;
    float fill;
};

// The text cuts off what is below a hundredth instead of rounding it: 0.009 s gives 0:00.00, where
// rounding would give 0:00.01. Seconds are padded to two digits and minutes are not, so 65.432 s
// reads 1:05.43. The bar takes the uncut ratio, here 65.432 / 90, or about 0.727.
TEST_F(PlayingPanelTest, RemainingTimeShowsMinutesSecondsAndHundredths) {
    StartGame(GameMode::Choiwari);
    auto* text = Part<Quillmoor::UiTextBase>("SafeArea/TimeAttack/Header/RemainTime");
    auto* bar = Part<Engine::UI::Image>("SafeArea/TimeAttack/Header/RemainTimeBar/Bar");
    const TimeCase cases[] = {
        {65.432f, 90.0f, "1:05.43", 65.432f / 90.0f},
        {0.009f, 60.0f, "0:00.00", 0.009f / 60.0f},
        {0.0f, 60.0f, "0:00.00", 0.0f},
        {130.0f, 130.0f, "2:10.00", 1.0f},
    };
    for (const TimeCase& c : cases) {
        SCOPED_TRACE(c.text);
        panel->SetRemainTime(c.remain, c.max);
        EXPECT_EQ(text->text(), c.text);
        EXPECT_NEAR(bar->fillAmount(), c.fill, 1e-5f);
    }
}

TEST_F(PlayingPanelTest, ScoreProgressAndCountTexts) {
    StartGame(GameMode::TimeAttack);
    auto* score = Part<Quillmoor::UiTextBase>("SafeArea/TimeAttack/Header/Score");
    // Rounded as the result rounds the final score (to the nearest, a half to
    // even), so the last total shown is the one handed over.
    const std::pair<double, const char*> scores[] = {{1234.9, "1,235"},     {950.0, "950"},   {12345.0, "12,345"},
                                                     {0.0, "0"},            {7.8125, "8"},    {62.5, "62"},
                                                     {12345.5, "12,346"},   {12344.5, "12,344"},
                                                     {465499.99999, "465,500"}};
    // The halves tell the rounding rules apart: 62.5 goes down to 62 and 12345.5 up to 12,346,
    // both to the even neighbour. Rounding halves up would give 63, and cutting off would give
    // 12,345.
    for (const auto& [value, shown] : scores) {
        panel->ApplyScore(value);
        EXPECT_EQ(score->text(), shown);
    }

    panel->SetExp(3, 8);
    EXPECT_EQ(Part<Quillmoor::UiTextBase>("SafeArea/TimeAttack/Footer/ExpText")->text(), "3 / 8");
    // 3 / 8 is exactly 0.375 in binary.
    EXPECT_FLOAT_EQ(Part<Engine::UI::Image>("SafeArea/TimeAttack/Footer/ExpBar/Bar")->fillAmount(), 0.375f);
    panel->SetLevelText("Level 2");
    EXPECT_EQ(Part<Quillmoor::UiTextBase>("SafeArea/TimeAttack/Header/Level")->text(), "Level 2");
    panel->SetSurvivalCount(12);
    // The word after the number comes from the mounted table's format, not from the panel.
    EXPECT_EQ(Part<Quillmoor::UiTextBase>("SafeArea/Survival/SurvivalHeader/Count")->text(), "12 hits");
}

// Set up for play, the panel has every glyph that play's numbers, pop-ups,
// level names, captions and master's lines show: none is rasterised in a
// frame of play.
TEST_F(PlayingPanelTest, WhatPlayShowsIsRasterisedWhenThePanelIsSetUp) {
    // Without a font there are no glyphs to count, and the comparison at the end would prove
    // nothing.
    if (!Engine::UI::Text::defaultFont()) GTEST_SKIP() << "no system font for labels";
    StartGame(GameMode::TimeAttack);
    const auto rebuildAll = [this] {
        std::vector<Engine::UI::Text*> labels;
        panel->gameObject()->GetComponentsInChildren<Engine::UI::Text>(labels);
        for (Engine::UI::Text* label : labels) label->Rebuild();
        Frame();
    };
    // Labels are rebuilt once before counting, so glyphs of the texts they already hold belong to
    // the baseline.
    rebuildAll();
    const Engine::GlyphAtlas& atlas = Engine::UI::Text::sharedAtlas();
    const std::size_t glyphs = atlas.glyphCount();

    // Together these scores use all ten digits and the group separator: 1,234,567 brings 1 to 7,
    // 89 the next two, and 0 the last.
    for (double score : {0.0, 1234567.0, 89.0, 465500.0}) panel->ApplyScore(score);
    for (float remain : {90.0f, 67.89f, 1.05f, 0.0f}) panel->SetRemainTime(remain, 90.0f);
    panel->SetExp(7, 10);
    panel->SetSurvivalCount(4863);
    for (const Vornik::LevelData& level : Vornik::MainStatePlaying::levelDataArray)
        panel->SetLevelText(Quillmoor::TextData::Get(level.levelName));
    panel->PlayInKamae();
    panel->PlayInShodanBonus();
    rebuildAll();
    panel->PlayGetScore(1250.0, {540.0f, 960.0f, 4.0f});
    panel->PlayGetScore(-3790.0, {100.0f, 300.0f, 4.0f});
    for (const auto& [type, lines] : Vornik::Roushi::messageTable)
        for (const Vornik::Roushi::MessageInfo& line : lines) {
            // Rebuilt after each line, since the next one takes its place and its glyphs would
            // otherwise go unnoticed.
            panel->roushi()->Play(line);
            rebuildAll();
        }
    rebuildAll();
    // An equal count means that nothing shown since the baseline needed a new glyph. If this
    // fails, some text can appear in play that the setup does not prepare.
    EXPECT_EQ(atlas.glyphCount(), glyphs);
}

TEST_F(PlayingPanelTest, TimedModesSlideHeaderAndFooterInAndOut) {
    panel->Setup(GameMode::TimeAttack);
    panel->PlayInGame();
    EXPECT_TRUE(Shown(kHeader));
    EXPECT_TRUE(Shown(kFooter));
    // Checked before any time passes: both bars must already be outside when they become visible,
    // or they would flash at their resting place for a frame.
    EXPECT_EQ(RectOf(kHeader)->anchoredPosition(), Engine::Vector2(0.0f, 300.0f));
    EXPECT_EQ(RectOf(kFooter)->anchoredPosition(), Engine::Vector2(0.0f, -300.0f));
    Seconds(0.5f);
    EXPECT_EQ(RectOf(kHeader)->anchoredPosition(), Engine::Vector2::zero());
    EXPECT_EQ(RectOf(kFooter)->anchoredPosition(), Engine::Vector2::zero());

    int done = 0;
    panel->PlayOutGame([&] { ++done; });
    // Halfway out the header is still visible and the callback has not run. It may run only when
    // the slide is over, and then once.
    Seconds(0.25f);
    EXPECT_TRUE(Shown(kHeader));
    EXPECT_EQ(done, 0);
    Seconds(0.25f);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(Shown(kHeader));
    EXPECT_FALSE(Shown(kFooter));
    // The header is left at its outside position, not put back to rest.
    EXPECT_EQ(RectOf(kHeader)->anchoredPosition(), Engine::Vector2(0.0f, 300.0f));
}

TEST_F(PlayingPanelTest, SurvivalMovesOnlyItsHeader) {
    panel->Setup(GameMode::Survival);
    EXPECT_FALSE(Shown("SafeArea/TimeAttack"));
    EXPECT_TRUE(Shown("SafeArea/Survival"));
    // Remembered rather than written as a number: the test only needs the timed header to stay
    // where it was, wherever that is.
    const Engine::Vector2 headerRest = RectOf(kHeader)->anchoredPosition();
    panel->PlayInGame();
    EXPECT_TRUE(Shown(kSurvivalHeader));
    EXPECT_EQ(RectOf(kSurvivalHeader)->anchoredPosition(), Engine::Vector2(0.0f, 300.0f));
    Seconds(0.5f);
    EXPECT_EQ(RectOf(kSurvivalHeader)->anchoredPosition(), Engine::Vector2::zero());
    // The parent of the timed bars is hidden in this mode, so Shown would be false anyway. Only
    // activeSelf reveals that the slide switched them on by mistake.
    EXPECT_FALSE(RectOf(kHeader)->gameObject()->activeSelf());
    EXPECT_FALSE(RectOf(kFooter)->gameObject()->activeSelf());
    EXPECT_EQ(RectOf(kHeader)->anchoredPosition(), headerRest);

    int done = 0;
    panel->PlayOutGame([&] { ++done; });
    Seconds(0.5f);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(Shown(kSurvivalHeader));
    EXPECT_FALSE(RectOf(kHeader)->gameObject()->activeSelf());
    EXPECT_EQ(RectOf(kHeader)->anchoredPosition(), headerRest);
    panel->PlayOutGame(nullptr);  // a missing callback is skipped
    Seconds(0.5f);
}

TEST_F(PlayingPanelTest, PointerFlagsLastExactlyTheFrameOfTheirEvent) {
    StartGame(GameMode::TimeAttack);
    auto* probe = panel->gameObject()->AddComponent<FlagProbe>();
    probe->panel = panel;
    Frame();  // the probe starts
    const Engine::Vector2 middle(540.0f, 960.0f);
    using Flags = std::tuple<bool, bool, bool>;

    probe->frames.clear();
    Tap(middle);
    Frames(2);
    // Press and release fall into one frame, so all three flags are set together, and the next
    // frame clears them all.
    EXPECT_EQ(probe->frames, (std::vector<Flags>{{true, true, true}, {false, false, false}}));

    probe->frames.clear();
    Press(middle);
    Frames(3);
    Release(middle);
    Frames(2);
    // While the pointer is merely held, every flag is false: they report events, not the state of
    // the pointer. The late release leaves the third flag false because its press came in an
    // earlier frame.
    EXPECT_EQ(probe->frames, (std::vector<Flags>{{true, false, false},
                                                 {false, false, false},
                                                 {false, false, false},
                                                 {false, true, false},
                                                 {false, false, false}}));

    // Let go and pressed again within one frame: the new press is held.
    probe->frames.clear();
    Press(middle);
    Frame();
    Release(middle);
    Press(middle);
    Frame();
    Release(middle);
    Frame();
    // The middle frame has both a press and a release, like a tap, but the release came first. The
    // third flag stays false, which is how a reader knows that the pointer is still down.
    EXPECT_EQ(probe->frames, (std::vector<Flags>{{true, false, false}, {true, true, false}, {false, true, false}}));

    // A press on the give-up button belongs to the button, not to the game.
    probe->frames.clear();
    Press(Engine::UI::EventSystem::ScreenPointOf(RectOf("SafeArea/TimeAttack/Header/RetireButton")));
    Frame();
    EXPECT_EQ(probe->frames, (std::vector<Flags>{{false, false, false}}));
}

TEST_F(PlayingPanelTest, DisablingTheRetireButtonLeavesTheSurvivalOneUsable) {
    int retired = 0;
    panel->onClickRetire = [&] { ++retired; };
    StartGame(GameMode::Survival);
    panel->SetEnableRetireButton(false);
    // The switch affects the timed button alone, even when the panel is set up for survival.
    EXPECT_FALSE(Part<Quillmoor::ButtonBase>("SafeArea/TimeAttack/Header/RetireButton")->interactable());
    auto* survivalButton = Part<Quillmoor::ButtonBase>("SafeArea/Survival/SurvivalHeader/RetireButton");
    EXPECT_TRUE(survivalButton->interactable());
    Click(RectOf("SafeArea/Survival/SurvivalHeader/RetireButton"));
    EXPECT_EQ(retired, 1);
}

TEST_F(PlayingPanelTest, TheTimedRetireButtonFollowsItsSwitch) {
    int retired = 0;
    panel->onClickRetire = [&] { ++retired; };
    StartGame(GameMode::Choiwari);
    const char* button = "SafeArea/TimeAttack/Header/RetireButton";
    panel->SetEnableRetireButton(false);
    Click(RectOf(button));
    // The wait makes sure that a disabled button does not call back late either.
    Seconds(0.3f);
    EXPECT_EQ(retired, 0);
    panel->SetEnableRetireButton(true);
    Click(RectOf(button));
    EXPECT_EQ(retired, 1);
    Seconds(0.3f);

    panel->onClickRetire = nullptr;  // nothing to call: nothing happens
    Click(RectOf(button));
    EXPECT_EQ(retired, 1);
}

TEST_F(PlayingPanelTest, PopUpsComeFromAPoolPrimedOnceWithTwentyFour) {
    panel->Setup(GameMode::TimeAttack);
    auto* getScoreRoot = RectOf("SafeArea/GetScoreRoot");
    int key = -1;
    {
        // The pool is keyed by the pop-up template, the same for every panel.
        auto source = Engine::Resources::Load<Engine::GameObject>("Prefabs/UI/Parts/GetScore");
        ASSERT_NE(source, nullptr);
        // Only the number is needed later, so the loaded template can be let go at the end of this
        // block.
        key = source->GetInstanceID();
    }
    EXPECT_EQ(pool->GetInstanceCount(key), PlayingPanel::kGetScorePoolSize);

    panel->PlayGetScore(300.0f, {540.0f, 960.0f, 4.0f});
    panel->PlayGetScore(-100.0f, {300.0f, 900.0f, 4.0f});
    // The count covers the instances waiting in the pool, so it falls by one for each pop-up on
    // screen. The two here stay apart because one is a gain and the other a loss.
    EXPECT_EQ(pool->GetInstanceCount(key), PlayingPanel::kGetScorePoolSize - 2);
    ASSERT_EQ(getScoreRoot->childCount(), 2);
    EXPECT_TRUE(getScoreRoot->GetChild(0)->gameObject()->activeSelf());
    EXPECT_EQ(getScoreRoot->GetChild(1)->gameObject()->GetComponent<Vornik::GetScore>()->score()->text(), "-100");
    Seconds(1.0f);
    EXPECT_EQ(pool->GetInstanceCount(key), PlayingPanel::kGetScorePoolSize);
    // A finished pop-up goes back to the pool and also leaves the root, so the root's children are
    // just the live ones.
    EXPECT_EQ(getScoreRoot->childCount(), 0);

    // A later game finds the pool full and adds nothing.
    ui->DestroyPanel(panel);
    Frame();
    auto* next = CreatePanel<PlayingPanel>();
    next->Setup(GameMode::Choiwari);
    EXPECT_EQ(pool->GetInstanceCount(key), PlayingPanel::kGetScorePoolSize);
}

// The tiles of one chop break a few pixels apart: their points gather into
// one pop-up that counts up, instead of a pile of numbers over each other.
TEST_F(PlayingPanelTest, PopUpsOfOneChopGatherIntoOneThatCountsUp) {
    panel->Setup(GameMode::TimeAttack);
    auto* getScoreRoot = RectOf("SafeArea/GetScoreRoot");
    // Reads the live pop-ups in child order, which puts the newest last; the checks on back()
    // below rely on that.
    auto liveTexts = [&] {
        std::vector<std::string> texts;
        for (int i = 0; i < getScoreRoot->childCount(); ++i)
            if (getScoreRoot->GetChild(i)->gameObject()->activeSelf())
                texts.push_back(getScoreRoot->GetChild(i)->gameObject()->GetComponent<Vornik::GetScore>()->score()->text());
        return texts;
    };
    // A bonus: ten tiles in one frame.
    for (int i = 0; i < 10; ++i) panel->PlayGetScore(1000.0f, {540.0f, 960.0f - 12.0f * i, 4.0f});
    // Ten times 1,000 over a spread of 108 units makes a single pop-up.
    EXPECT_EQ(liveTexts(), std::vector<std::string>{"+10,000"});
    Seconds(1.2f);
    EXPECT_TRUE(liveTexts().empty());

    // A chop: a tile every 0.1 s going down the stack, then a red one.
    for (int i = 0; i < 8; ++i) {
        panel->PlayGetScore(125.0f, {540.0f, 960.0f - 25.0f * i, 4.0f});
        Seconds(0.1f);
    }
    // Eight times 125 is 1,000. The points arrive over 0.8 s and 175 units, so gathering has to
    // follow the stack down and last beyond a single frame.
    EXPECT_EQ(liveTexts(), std::vector<std::string>{"+1,000"});
    // Only 25 units below the last tile, so it is the sign and not the distance that keeps it
    // separate.
    panel->PlayGetScore(-500.0f, {540.0f, 760.0f, 4.0f});
    EXPECT_EQ(liveTexts(), (std::vector<std::string>{"+1,000", "-500"})) << "a loss stands on its own";

    // The next chop, once the last pop-up has settled, starts its own.
    Seconds(0.6f);
    panel->PlayGetScore(125.0f, {540.0f, 960.0f, 4.0f});
    EXPECT_EQ(liveTexts().back(), "+125");
    // An older pop-up is still on screen, so the new one was started because the old had settled,
    // not because it was gone.
    EXPECT_GE(liveTexts().size(), 2u);
    // Far away on the screen is another tile, not this stack.
    panel->PlayGetScore(125.0f, {100.0f, 300.0f, 4.0f});
    // Joining the pop-up started just before would show +250.
    EXPECT_EQ(liveTexts().back(), "+125");
}

TEST_F(PlayingPanelTest, ShodanBannerOpensAndCloses) {
    StartGame(GameMode::TimeAttack);
    auto* banner = RectOf(kBanner);
    auto* caption = RectOf("SafeArea/ShodanBonus/Caption");
    panel->PlayInShodanBonus();
    EXPECT_TRUE(Shown(kBanner));
    EXPECT_EQ(banner->anchoredPosition(), Engine::Vector2(0.0f, -400.0f));
    // The banner opens from a height of zero, and its caption waits outside to the right until the
    // banner is open.
    EXPECT_EQ(banner->localScale(), Engine::Vector3(1.0f, 0.0f, 1.0f));
    EXPECT_EQ(caption->anchoredPosition(), Engine::Vector2(800.0f, 0.0f));
    Seconds(0.25f);
    EXPECT_NEAR(banner->localScale().y, 1.0f, 1e-4f);
    // The tolerance is wider than for the scale because the caption may already have moved a
    // little in this frame.
    EXPECT_NEAR(caption->anchoredPosition().x, 800.0f, 1.0f);  // the caption only now begins
    Seconds(0.25f);
    EXPECT_EQ(caption->anchoredPosition(), Engine::Vector2::zero());

    bool gaugeIn = false;
    panel->PlayInShodanGauge([&] { gaugeIn = true; });
    Seconds(0.3f);
    EXPECT_TRUE(gaugeIn);
    EXPECT_TRUE(panel->shodanGauge()->gameObject()->activeInHierarchy());

    int closed = 0;
    panel->PlayOutShodanBonus([&] { ++closed; });
    Seconds(0.25f);
    // Closing runs the other way round: the caption leaves first, to the left, while the banner
    // stays up. The banner then closes in the second quarter second, and only after that does the
    // callback run.
    EXPECT_NEAR(caption->anchoredPosition().x, -800.0f, 1e-3f);
    EXPECT_TRUE(Shown(kBanner));
    Seconds(0.25f);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(Shown(kBanner));
}

}  // namespace
}  // namespace ScreenTests
