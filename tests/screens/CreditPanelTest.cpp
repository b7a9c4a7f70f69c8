/*
 * Drives the credits sheet through its life with simulated frames, clicks and drags, and checks
 * sound, lock, position and texts after each step. The fixture leaves every test with a sheet that
 * has been opened but has not moved yet, so a test that needs it at rest first runs 0.3 s, past
 * the 0.25 s slide. The close callback writes into the fixture's counters, which the tests read
 * afterwards.
 */
#include <gtest/gtest.h>

#include <string>

#include "SmallPanelFixture.h"
#include "engine/content/Resources.h"
#include "engine/content/TextAsset.h"
#include "engine/reflect/Json.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "screens/CreditPanel.h"
#include "ui/SystemLanguage.h"
#include "ui/TextData.h"

using namespace ScreenTests;
using Quillmoor::AudioType;
using Vornik::CreditPanel;

namespace {

// The credits sheet as the title opens it: created, set up and opened.
class CreditPanelTest : public SmallPanelFixture {
protected:
    // The base fixture goes first because CreatePanel relies on it. The callback is in place
    // before Open, so no close can go uncounted.
    void SetUp() override {
        SmallPanelFixture::SetUp();
        panel = CreatePanel<CreditPanel>();
        ASSERT_NE(panel, nullptr);
        held = panel;
        panel->Setup();
        // The lock is sampled inside the callback, since a check made afterwards could not tell
        // whether it was released before or after the announcement.
        panel->onClose = [this] {
            ++closes;
            lockedAtClose = Locked();
        };
        panel->Open();
    }
    float Alpha() const { return panel->GetComponent<Engine::UI::CanvasGroup>()->alpha(); }
    float Y() const { return panel->MyRectTransform()->anchoredPosition().y; }

    CreditPanel* panel = nullptr;
    // Turns false once the panel is destroyed, which the raw pointer beside it cannot show.
    Engine::Ref<CreditPanel> held;
    int closes = 0;
    // Starts as true, so the later check for false passes only if the callback ran and found the
    // interface unlocked.
    bool lockedAtClose = true;
};

TEST_F(CreditPanelTest, OpensWithAPaperSoundAndIgnoresPressesWhileSliding) {
    EXPECT_TRUE(panel->gameObject()->activeSelf());
    EXPECT_EQ(SoundCount(AudioType::Se, "Paper"), 1);
    EXPECT_TRUE(Locked());
    EXPECT_FLOAT_EQ(Alpha(), 0.0f);
    EXPECT_FLOAT_EQ(Y(), -CreditPanel::kOffset);

    Frame();
    Click(RectOf(panel->closeButton()));
    EXPECT_EQ(SoundCount(AudioType::Se, "Button02"), 0) << "the close button is dead while the sheet slides";
    Frames(12);
    EXPECT_TRUE(Locked()) << "one frame before the 0.25 s slide ends";
    Frame();
    EXPECT_FALSE(Locked());
    EXPECT_FLOAT_EQ(Alpha(), 1.0f);
    EXPECT_FLOAT_EQ(Y(), 0.0f);
    EXPECT_TRUE(panel->gameObject()->activeSelf());
    EXPECT_EQ(closes, 0);
}

TEST_F(CreditPanelTest, TheCloseButtonSlidesTheSheetOutThenClosesAndDestroysIt) {
    // 0.3 s outlasts the opening slide; an earlier click would be ignored.
    Seconds(0.3f);
    Click(RectOf(panel->closeButton()));
    EXPECT_EQ(SoundCount(AudioType::Se, "Paper"), 2);
    EXPECT_TRUE(Locked());
    // 0.2 s is still inside the 0.25 s slide, and the further 0.1 s below takes it past the end.
    Seconds(0.2f);
    EXPECT_EQ(closes, 0) << "nobody hears of the close before the sheet is out";
    EXPECT_TRUE(panel->gameObject()->activeSelf());
    Seconds(0.1f);
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(lockedAtClose) << "the lock is released before the close is announced";
    EXPECT_FALSE(held);
    EXPECT_EQ(ui->GetPanel<CreditPanel>(), nullptr);
    // The button's own bounce still held the lock for its 0.2 s; all free now.
    EXPECT_FALSE(Locked());
}

TEST_F(CreditPanelTest, ASheetDestroyedWhileSlidingLeavesTheInterfaceFree) {
    ASSERT_TRUE(Locked());
    // No frame has run since Open, so the sheet goes while its slide still holds the lock. The
    // close callback must stay silent, because nobody closed the sheet.
    ui->DestroyPanel(panel);
    Frame();
    EXPECT_FALSE(Locked());
    EXPECT_EQ(closes, 0);
}

TEST_F(CreditPanelTest, TheTextsComeFromTheCreditsFilesAndScrollWithinTheirLength) {
    Seconds(0.3f);
    CreditPanel* scroll = panel;
    ASSERT_EQ(scroll->creditTexts().size(), 4u);
    // In the order of creditTexts(), because the loop uses one index for both.
    const char* files[] = {"Credits/Game", "Credits/Libraries", "Credits/Fonts", "Credits/Tools"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(files[i]);
        // The file of the sheet's language where there is one.
        auto asset = Engine::Resources::Load<Engine::TextAsset>(std::string(files[i]) + "_ja");
        if (!asset) asset = Engine::Resources::Load<Engine::TextAsset>(files[i]);
        ASSERT_NE(asset, nullptr);
        EXPECT_EQ(scroll->creditTexts()[static_cast<std::size_t>(i)]->text(), asset->text());
    }
    const std::string& libraries = scroll->creditTexts()[1]->text();
    for (const char* name : {"SDL2", "libepoxy", "FreeType", "HarfBuzz", "fontconfig", "OpenAL Soft", "libsndfile",
                             "Bullet", "PhysicsFS", "SQLite", "libcurl", "nlohmann-json", "stb", "{fmt}"})
        EXPECT_NE(libraries.find(name), std::string::npos) << name;
    const std::string& fonts = scroll->creditTexts()[2]->text();
    EXPECT_NE(fonts.find("SIL Open Font License, Version 1.1"), std::string::npos);
    EXPECT_NE(fonts.find("Bitstream Vera"), std::string::npos);

    // Skips only what follows: the text checks above have already counted, while the scroll range
    // depends on laid-out text.
    if (!Engine::UI::Text::defaultFont()) GTEST_SKIP() << "no system font to lay the texts out with";
    ASSERT_GT(scroll->maxScroll(), 1000.0f) << "the notices are far longer than the view";
    // The sheet is at the top, so scrolling back by 50 must stay at 0; the huge step after it must
    // stop at maxScroll().
    scroll->ScrollBy(-50.0f);
    EXPECT_FLOAT_EQ(scroll->scrollPosition(), 0.0f);
    scroll->ScrollBy(1.0e6f);
    EXPECT_FLOAT_EQ(scroll->scrollPosition(), scroll->maxScroll());
    // Back to the top, so that the position after the drag equals the distance dragged.
    scroll->ScrollBy(-1.0e6f);

    // A finger dragging up by 400 pixels takes the texts with it.
    const auto* view = dynamic_cast<const Engine::RectTransform*>(scroll->scrollContent()->parent());
    ASSERT_NE(view, nullptr);
    const Engine::Vector2 from = Engine::UI::EventSystem::ScreenPointOf(view);
    Press(from);
    Frame();
    // Both moves are measured from the starting point, so 100 and then 400 make a drag of 400 in
    // all, not 500.
    Engine::Input::QueuePointer({0, Engine::PointerPhase::Move, from + Engine::Vector2(0, 100)});
    Frame();
    Engine::Input::QueuePointer({0, Engine::PointerPhase::Move, from + Engine::Vector2(0, 400)});
    Frame();
    Release(from + Engine::Vector2(0, 400));
    Frame();
    EXPECT_NEAR(scroll->scrollPosition(), 400.0f, 1.0f);
}

// The sheet speaks the player's language: the game's own credits come from
// the file of that language where there is one.
TEST_F(CreditPanelTest, TheGamesCreditsAreInThePlayersLanguage) {
    Seconds(0.3f);
    const std::string& japanese = panel->creditTexts()[0]->text();
    EXPECT_NE(japanese.find("\u904a\u3093\u3067\u304f\u308c\u3066"), std::string::npos) << japanese;  // 遊んでくれて
    // The English phrases must be missing as well, which shows that the text did not come from the
    // English credits.
    EXPECT_EQ(japanese.find("Thank you for playing"), std::string::npos) << japanese;
    EXPECT_EQ(japanese.find("Made by"), std::string::npos) << japanese;
    const std::string& tools = panel->creditTexts()[3]->text();
    EXPECT_EQ(tools.find("They are not part of the game"), std::string::npos) << tools;

    // The language changes and the cache is emptied before the second panel is made, so that it
    // reads its texts afresh. That panel is never opened, as only its texts matter here.
    Quillmoor::SystemLanguage::SetOverride("en");
    Quillmoor::TextData::ClearCache();
    auto* english = CreatePanel<CreditPanel>();
    ASSERT_NE(english, nullptr);
    english->Setup();
    Frame();
    const std::string& game = english->creditTexts()[0]->text();
    EXPECT_NE(game.find("Thank you for playing"), std::string::npos) << game;
    EXPECT_EQ(game.find("\u3042\u308a\u304c\u3068\u3046"), std::string::npos) << game;  // ありがとう
}

}  // namespace
