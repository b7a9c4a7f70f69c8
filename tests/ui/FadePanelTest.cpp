/*
 * Checks a full-screen fade on the overlay canvas, both as an instant change when the duration is
 * 0 and as a tween over many frames. FadeOut shows the panel and covers the screen, while FadeIn
 * uncovers it and hides the panel. Each callback writes to a journal whether the panel was visible
 * at that moment, which fixes the order of hiding and calling back.
 */
#include "UIFixture.h"
#include "engine/ui/Image.h"
#include "ui/FadePanel.h"

using namespace UITests;
using Engine::Color;
using Quillmoor::CanvasType;
using Quillmoor::FadePanel;
using Journal = std::vector<std::string>;

namespace {

class FadePanelTest : public UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        fade = ui->CreatePanel<FadePanel>(CanvasType::Overlay);
        ASSERT_NE(fade, nullptr);
    }
    bool Shown() const { return fade->gameObject()->activeSelf(); }
    Color Colour() { return fade->image()->color(); }
    // Visibility is read when the callback runs, not when Note is called, so the text records the
    // state the callback saw.
    std::function<void()> Note(const std::string& what) {
        return [this, what] { journal.push_back(what + (Shown() ? " shown" : " hidden")); };
    }

    FadePanel* fade = nullptr;
    Journal journal;
};

TEST_F(FadePanelTest, TheFadePanelComesFromItsClassPathOnTheOverlay) {
    EXPECT_EQ(fade->gameObject()->name(), "FadePanel");
    EXPECT_EQ(fade->transform()->parent(), ui->overlayCanvas()->transform());
    EXPECT_FALSE(Shown()) << "hidden as its template was saved";
}

TEST_F(FadePanelTest, AnInstantFadeOutCoversAtOnceWithTheColourAsGiven) {
    for (Color c : {Color(0, 0, 0, 1), Color(0.2f, 0.4f, 0.6f, 0.5f)}) {
        journal.clear();
        Engine::Tween t = fade->FadeOut(0.0f, c, Note("done"));
        EXPECT_FALSE(t.IsActive());
        EXPECT_EQ(journal, (Journal{"done shown"})) << "called before returning";
        EXPECT_EQ(Colour(), c);
    }
}

TEST_F(FadePanelTest, AFadeOutEndsFullyOpaqueWhateverTheGivenAlpha) {
    // The given alpha of 0.5 is dropped: the tween runs from 0 to 1 and keeps just the red. An
    // instant fade, by contrast, keeps the given alpha.
    Engine::Tween t = fade->FadeOut(1.0f, Color(1, 0, 0, 0.5f), Note("done"));
    EXPECT_TRUE(t.IsActive());
    EXPECT_TRUE(Shown());
    EXPECT_EQ(Colour(), Color(1, 0, 0, 0));
    Frames(30);
    EXPECT_GT(Colour().a, 0.0f);
    EXPECT_LT(Colour().a, 1.0f);
    EXPECT_TRUE(journal.empty());
    Frames(32);
    EXPECT_EQ(Colour(), Color(1, 0, 0, 1));
    EXPECT_EQ(journal, (Journal{"done shown"}));
    EXPECT_FALSE(t.IsActive());
}

TEST_F(FadePanelTest, AnInstantFadeInHidesAtOnce) {
    // Covers the screen first, so that the hiding checked below is a real change from a visible
    // panel.
    fade->FadeOut(0.0f, Color(0, 0, 0, 1), nullptr);
    Engine::Tween t = fade->FadeIn(0.0f, Color(0.3f, 0.3f, 0.3f, 0.7f), Note("done"));
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(journal, (Journal{"done hidden"}));
}

TEST_F(FadePanelTest, AFadeInUncoversAndHidesBeforeItsCallback) {
    Engine::Tween t = fade->FadeIn(0.5f, Color(0, 0, 0, 1), Note("done"));
    EXPECT_TRUE(Shown());
    EXPECT_EQ(Colour(), Color(0, 0, 0, 1));
    Frames(15);
    EXPECT_TRUE(Shown());
    EXPECT_GT(Colour().a, 0.0f);
    EXPECT_LT(Colour().a, 1.0f);
    Frames(17);
    EXPECT_EQ(journal, (Journal{"done hidden"}));
    EXPECT_EQ(Colour().a, 0.0f);
    EXPECT_FALSE(t.IsActive());
}

}  // namespace
