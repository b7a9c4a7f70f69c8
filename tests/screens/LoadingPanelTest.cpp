/*
 * Steps a waiting indicator with three icons through simulated time and checks how many icons
 * show, when the cycle wraps and that an inactive one does not advance.
 */
#include <gtest/gtest.h>

#include "SmallPanelFixture.h"
#include "screens/LoadingPanel.h"

using namespace ScreenTests;
using Vornik::LoadingPanel;

namespace {

// The indicator as start-up shows it, on the system canvas.
class LoadingPanelTest : public SmallPanelFixture {
protected:
    void SetUp() override {
        SmallPanelFixture::SetUp();
        panel = CreatePanel<LoadingPanel>(Quillmoor::CanvasType::System);
        ASSERT_NE(panel, nullptr);
        ASSERT_EQ(panel->kawaras().size(), 3u);
    }
    int Shown() const {
        int n = 0;
        for (const auto& icon : panel->kawaras()) n += icon && icon->activeSelf() ? 1 : 0;
        return n;
    }
    LoadingPanel* panel = nullptr;
};

TEST_F(LoadingPanelTest, StartsWithOneIconAndAddsOneEveryFifthOfASecond) {
    Frame();
    EXPECT_EQ(Shown(), 1);
    EXPECT_TRUE(panel->kawaras()[0]->activeSelf());
    Seconds(0.1f);
    EXPECT_EQ(Shown(), 1);
    Seconds(0.2f);  // 0.32 s
    EXPECT_EQ(Shown(), 2);
    EXPECT_TRUE(panel->kawaras()[1]->activeSelf());
    Seconds(0.15f);  // 0.47 s
    EXPECT_EQ(Shown(), 3);
    Seconds(0.2f);  // 0.67 s: the cycle starts again
    EXPECT_EQ(Shown(), 1);
    // The number of icons shown is dotCount + 1: counts 0, 1 and 2 give one, two and three icons,
    // then 0 comes round again.
    EXPECT_EQ(panel->dotCount(), 0);
}

TEST_F(LoadingPanelTest, ALongFrameAdvancesByOneStepOnly) {
    Frame();
    // The 0.7 s arrive as a single step, room for three intervals of 0.2 s, yet the count rises by
    // one and the timer stands at a full kStep: the overshoot is dropped.
    Engine::World::Get().Step(0.7f);
    EXPECT_EQ(panel->dotCount(), 1);
    EXPECT_FLOAT_EQ(panel->timer(), LoadingPanel::kStep);
    EXPECT_EQ(Shown(), 2);
}

TEST_F(LoadingPanelTest, AHiddenIndicatorStandsStill) {
    Frame();
    panel->gameObject()->SetActive(false);
    Seconds(0.5f);
    EXPECT_EQ(panel->dotCount(), 0);
}

}  // namespace
