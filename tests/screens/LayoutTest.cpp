// The screens as laid out on a phone of 540 x 1170 pixels, in both
// languages: nothing covers a heading or a button, a label keeps off its
// button's edges, a title of two lines fits under its caption, and the
// master's balloon and the ranking's status line are large enough to read,
// and the ranking's score line keeps a long score and its rank on the sheet.
#include <gtest/gtest.h>

#include <string>
#include "engine/ui/CanvasScaler.h"

#include "TestNames.h"
#include "core/GameSetup.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"
#include "screens/LeaderboardPanel.h"
#include "screens/PlayingPanel.h"
#include "screens/ResultPanel.h"
#include "screens/ScreenFixture.h"
#include "screens/TitlePanel.h"
#include "ui/CompositeFormat.h"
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
    // The title with the unlock badge, gone on to its mode menu; null when it cannot be made.
    Vornik::TitlePanel* ModeSelect() {
        auto* panel = CreatePanel<Vornik::TitlePanel>();
        if (!panel) return nullptr;
        panel->Setup(true);
        panel->PlayOutTop();
        panel->PlayInModeSelect();
        Frames(2);
        return panel;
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
    Vornik::TitlePanel* panel = ModeSelect();
    ASSERT_NE(panel, nullptr);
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

// The mode menu's heading stands on a plate of its own (the dojo's wall and
// beams behind it are as dark as its letters), with room between it, the
// logo, the unlock badge and the first button.
TEST_P(LayoutTest, TheModeMenusHeadingStandsOnItsPlateClearOfTheLogoTheBadgeAndTheButtons) {
    Vornik::TitlePanel* panel = ModeSelect();
    ASSERT_NE(panel, nullptr);
    auto* heading = Find<UiTextBase>(panel, "SafeArea/ModeSelect/Heading");
    ASSERT_NE(heading, nullptr);
    const Box plate = WorldBox(Node(panel, "SafeArea/ModeSelect/HeadingPlate"));
    heading->Rebuild();
    const float scale = ui->rootCanvasScaler()->ComputeScaleFactor({540.0f, 1170.0f});
    const Engine::Vector2 text = heading->layout().size() * scale;
    const Box headingBox = WorldBox(heading->transform());
    const float centreX = (headingBox.left + headingBox.right) / 2, centreY = (headingBox.bottom + headingBox.top) / 2;
    EXPECT_LE(centreX + text.x / 2 + 6, plate.right) << heading->text();
    EXPECT_GE(centreX - text.x / 2 - 6, plate.left) << heading->text();
    EXPECT_LE(centreY + text.y / 2, plate.top);
    EXPECT_GE(centreY - text.y / 2, plate.bottom);
    EXPECT_FALSE(plate.Overlaps(WorldBox(Node(panel, "SafeArea/Logo"))));
    EXPECT_FALSE(plate.Overlaps(WorldBox(panel->menkyo())));
    // Pixels on the screen between the plate and the first button.
    EXPECT_GE(plate.bottom - WorldBox(Node(panel, "SafeArea/ModeSelect/ChoiwariButton")).top, 24.0f);
}

// The status line (the online board out of reach, the score waiting or sent,
// the server's refusal) is as large as the line above it, and its longest
// text in either language fits its box above the rows.
TEST_P(LayoutTest, TheRankingsStatusLineIsAsLargeAsTheLineAboveAndHoldsItsLongestText) {
    Engine::TypeRegistry::Register<Vornik::LeaderboardPanel>();
    auto* panel = CreatePanel<Vornik::LeaderboardPanel>(Quillmoor::CanvasType::Dialog);
    ASSERT_NE(panel, nullptr);
    Frames(2);
    UiTextBase* status = panel->statusText();
    auto* message = Find<UiTextBase>(panel, "SafeArea/Sheet/Message");
    ASSERT_NE(status, nullptr);
    ASSERT_NE(message, nullptr);
    const float scale = ui->rootCanvasScaler()->ComputeScaleFactor({540.0f, 1170.0f});
    EXPECT_GE(status->fontSize(), message->fontSize());
    EXPECT_GE(status->fontSize() * scale, 22.0f) << "pixels on the phone's screen";

    using Quillmoor::TextData;
    const std::string offline = TextData::Get("Leaderboard.Offline");
    std::string longestReason;
    for (const char* reason : {"bad name", "malformed", "mismatch", "no result", "too long", "wrong mode", "wrong version"}) {
        const std::string& why = TextData::Get(std::string("Leaderboard.Reason.") + reason);
        if (why.size() > longestReason.size()) longestReason = why;
    }
    const std::string lines[] = {
        TextData::Get("Leaderboard.Connecting"), TextData::Get("Leaderboard.Empty"), TextData::Get("Leaderboard.NoRun"),
        offline, offline + " " + TextData::Get("Leaderboard.Queued"),
        Quillmoor::CompositeFormat::Format(TextData::Get("Leaderboard.Sent"), 100000),
        Quillmoor::CompositeFormat::Format(TextData::Get("Leaderboard.Rejected"), longestReason)};
    const auto* box = dynamic_cast<const Engine::RectTransform*>(status->transform());
    for (const std::string& line : lines) {
        ASSERT_FALSE(line.empty());
        status->SetText(line);
        status->Rebuild();
        EXPECT_LE(status->layout().size().y, box->rect().height) << line;
        EXPECT_LE(status->layout().size().x, box->rect().width) << line;
    }
    const Box statusBox = WorldBox(box);
    EXPECT_FALSE(statusBox.Overlaps(WorldBox(message->transform())));
    EXPECT_FALSE(statusBox.Overlaps(WorldBox(Node(panel, "SafeArea/Sheet/Rows/Row0"))));
    const Box sheet = WorldBox(Node(panel, "SafeArea/Sheet"));
    EXPECT_TRUE(statusBox.left >= sheet.left && statusBox.right <= sheet.right);
    // The rows made room, and the last one keeps off the page buttons.
    EXPECT_FALSE(WorldBox(Node(panel, "SafeArea/Sheet/Rows/Row9")).Overlaps(WorldBox(Node(panel, "SafeArea/Sheet/PrevButton"))));
}

// The score line above the online board gains the rank the score would take
// before it is sent: with a long game's score and a rank far down a large
// board it stays on the sheet, in one line, at no less than the line below.
TEST_P(LayoutTest, TheRankingsScoreLineHoldsAHighScoreAndTheRankItWouldTake) {
    Engine::TypeRegistry::Register<Vornik::LeaderboardPanel>();
    auto* panel = CreatePanel<Vornik::LeaderboardPanel>(Quillmoor::CanvasType::Dialog);
    ASSERT_NE(panel, nullptr);
    panel->Setup(1, 9'999'999.0, {}, "");
    panel->ShowOnlineLoading(0);
    panel->ShowPendingRank(0, 9'999);
    Frames(2);
    auto* line = Find<UiTextBase>(panel, "SafeArea/Sheet/YourScore");
    auto* message = Find<UiTextBase>(panel, "SafeArea/Sheet/Message");
    ASSERT_NE(line, nullptr);
    ASSERT_NE(message, nullptr);
    ASSERT_NE(line->text().find("9999"), std::string::npos) << line->text();
    line->Rebuild();
    const auto* box = dynamic_cast<const Engine::RectTransform*>(line->transform());
    EXPECT_LE(line->layout().size().x, box->rect().width) << line->text();
    EXPECT_GE(line->fontSize(), message->fontSize());
    const Box lineBox = WorldBox(box), sheet = WorldBox(Node(panel, "SafeArea/Sheet"));
    EXPECT_TRUE(lineBox.left >= sheet.left && lineBox.right <= sheet.right);
    EXPECT_FALSE(lineBox.Overlaps(WorldBox(message->transform())));
    EXPECT_FALSE(lineBox.Overlaps(WorldBox(Node(panel, "SafeArea/Sheet/Tabs"))));
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, LayoutTest, ::testing::Values("ja", "en"), TestNames::ByValue());

}  // namespace
