// The screens as laid out on a phone of 540 x 1170 pixels, in both
// languages: nothing covers a heading or a button, a label keeps off its
// button's edges, a title of two lines fits under its caption, and the
// master's balloon is large enough to read.
#include <gtest/gtest.h>

#include <string>
#include "engine/ui/CanvasScaler.h"

#include "TestNames.h"
#include "core/GameSetup.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"
#include "screens/PlayingPanel.h"
#include "screens/ResultPanel.h"
#include "screens/ScreenFixture.h"
#include "screens/TitlePanel.h"
#include "ui/SystemLanguage.h"
#include "ui/TextData.h"

namespace {

using Quillmoor::UiTextBase;

struct Box {
    float left, bottom, right, top;
    bool Overlaps(const Box& o) const { return left < o.right && o.left < right && bottom < o.top && o.bottom < top; }
};

Box WorldBox(const Engine::Transform* t) {
    const auto* rect = dynamic_cast<const Engine::RectTransform*>(t);
    if (!rect) return {0, 0, 0, 0};
    Engine::Vector3 c[4];
    rect->GetWorldCorners(c);
    return {c[0].x, c[0].y, c[2].x, c[2].y};
}

class LayoutTest : public ScreenTests::ScreenFixture, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        Vornik::GameSetup::RegisterAll();
        Quillmoor::SystemLanguage::SetOverride(GetParam());
        Quillmoor::TextData::ClearCache();
        Engine::Screen::SetResolution(540, 1170);
        Frames(2);
    }
    template <class T> T* Find(Quillmoor::PanelBase* panel, const std::string& path) {
        Engine::Transform* t = panel->transform()->Find(path);
        return t ? t->gameObject()->GetComponent<T>() : nullptr;
    }
    Engine::Transform* Node(Quillmoor::PanelBase* panel, const std::string& path) {
        Engine::Transform* t = panel->transform()->Find(path);
        EXPECT_NE(t, nullptr) << path;
        return t;
    }
    // The label's text, as laid out, stays `margin` canvas units inside its button.
    void ExpectInside(Quillmoor::PanelBase* panel, const std::string& button, float margin) {
        auto* label = Find<UiTextBase>(panel, button + "/Label");
        ASSERT_NE(label, nullptr) << button;
        label->Rebuild();
        const float buttonWidth = dynamic_cast<Engine::RectTransform*>(Node(panel, button))->rect().width;
        EXPECT_LE(label->layout().size().x + 2 * margin, buttonWidth) << button << ": " << label->text();
    }
};

TEST_P(LayoutTest, TheUnlockBadgeCoversNeitherTheModeMenusHeadingNorItsFirstButton) {
    auto* panel = CreatePanel<Vornik::TitlePanel>();
    ASSERT_NE(panel, nullptr);
    panel->Setup(true);
    panel->PlayOutTop();
    panel->PlayInModeSelect();
    Frames(2);
    ASSERT_TRUE(panel->menkyo()->gameObject()->activeInHierarchy());
    const Box badge = WorldBox(panel->menkyo());
    EXPECT_FALSE(badge.Overlaps(WorldBox(Node(panel, "SafeArea/ModeSelect/Heading"))));
    EXPECT_FALSE(badge.Overlaps(WorldBox(Node(panel, "SafeArea/ModeSelect/ChoiwariButton"))));
    EXPECT_FALSE(badge.Overlaps(WorldBox(Node(panel, "SafeArea/Logo"))));
}

// The badge's lettering is a label in the player's language, not part of its
// image, and it stays inside the seal's red disc (144 of the image's 256 pixels).
TEST_P(LayoutTest, TheUnlockBadgeIsLetteredInThePlayersLanguageInsideItsSeal) {
    auto* panel = CreatePanel<Vornik::TitlePanel>();
    ASSERT_NE(panel, nullptr);
    panel->Setup(true);
    Frames(2);
    auto* label = Find<UiTextBase>(panel, "SafeArea/Menkyo/Label");
    ASSERT_NE(label, nullptr) << "the badge has a label of its own";
    const std::string& text = Quillmoor::TextData::Get("Title.Menkyo");
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(label->text(), text);
    if (std::string(GetParam()) == "en") {
        for (unsigned char c : text) EXPECT_LT(c, 0x80) << "English lettering: " << text;
    }
    label->Rebuild();
    const float disc = dynamic_cast<Engine::RectTransform*>(panel->menkyo())->rect().width * 144.0f / 256.0f;
    EXPECT_LE(label->layout().size().x, disc) << text;
}

TEST_P(LayoutTest, ATitleOfTwoLinesFitsUnderItsCaptionAndTheSmallButtonsKeepTheirLabelsInside) {
    auto* panel = CreatePanel<Vornik::ResultPanel>();
    ASSERT_NE(panel, nullptr);
    const std::string& title = Quillmoor::TextData::Get("Result.Name11");
    ASSERT_NE(title.find('\n'), std::string::npos) << "the longest title has two lines";
    panel->SetupTimeAttack(400000, 1, 2, 3, 4, title);
    Frames(2);
    const std::string root = "SafeArea/Sheet/TimeAttack/";
    auto* grade = Find<UiTextBase>(panel, root + "Grade");
    ASSERT_NE(grade, nullptr);
    const auto* gradeRect = dynamic_cast<Engine::RectTransform*>(grade->transform());
    grade->Rebuild();
    ASSERT_EQ(grade->layout().lineCount(), 2);
    EXPECT_LE(grade->layout().size().y, gradeRect->rect().height) << "both lines inside the title's own box";
    EXPECT_FALSE(WorldBox(Node(panel, root + "GradeCaption")).Overlaps(WorldBox(gradeRect)));
    for (const char* button : {"RankingButton", "TwitterButton", "QuillmoorButton"}) ExpectInside(panel, root + button, 12);
    ExpectInside(panel, "SafeArea/Sheet/RetryButton", 12);
    ExpectInside(panel, "SafeArea/Sheet/EndButton", 12);
    // The two wide buttons stay on a narrow screen.
    const Box screen = WorldBox(ui->mainCanvas()->transform());
    for (const char* button : {"SafeArea/Sheet/RetryButton", "SafeArea/Sheet/EndButton"}) {
        const Box b = WorldBox(Node(panel, button));
        EXPECT_TRUE(b.left >= screen.left && b.right <= screen.right) << button;
    }
}

TEST_P(LayoutTest, TheMastersBalloonInPlayIsLargeEnoughToRead) {
    auto* panel = CreatePanel<Vornik::PlayingPanel>();
    ASSERT_NE(panel, nullptr);
    panel->Setup(Vornik::GameMode::TimeAttack);
    Frames(2);
    auto* text = Find<UiTextBase>(panel, "SafeArea/Roushi/Balloon/Text");
    ASSERT_NE(text, nullptr);
    const Engine::UI::CanvasScaler* scaler = ui->rootCanvasScaler();
    ASSERT_NE(scaler, nullptr);
    // Pixels on the phone's screen: 24 is what a line of a phone's own dialogs takes.
    EXPECT_GE(text->fontSize() * scaler->ComputeScaleFactor({540.0f, 1170.0f}), 24.0f);
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, LayoutTest, ::testing::Values("ja", "en"), TestNames::ByValue());

}  // namespace
