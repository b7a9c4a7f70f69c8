/*
 * Follows a score pop-up from the pool, through its one second of animation, and back into the
 * pool. Show takes an instance made from the prefab and calls Setup, which sets the text, colour
 * and position and starts the movement; the tests then advance the frames and read the results.
 * The prefab's instance id ties the parts together: it is passed to Setup, and the pool counts
 * returned pop-ups under it.
 */
#include <cmath>
#include <string>
#include <vector>

#include "ScreenFixture.h"

namespace ScreenTests {
namespace {

using Vornik::GetScore;

// Pop-ups from their template, taken from the pool under a rectangle that
// covers the main canvas, as the HUD takes them.
class GetScoreTest : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        source = Engine::Resources::Load<Engine::GameObject>("Prefabs/UI/Parts/GetScore");
        ASSERT_NE(source, nullptr);
        auto* root = Engine::GameObject::Create("Root", {.rectTransform = true});
        parent = static_cast<Engine::RectTransform*>(root->transform());
        parent->SetParent(ui->mainCanvas()->transform(), false);
        // Anchors at the two corners with no extra size make the root exactly as large as the
        // canvas, so positions under it can be compared with canvas positions.
        parent->SetAnchorMin({0.0f, 0.0f});
        parent->SetAnchorMax({1.0f, 1.0f});
        parent->SetSizeDelta({0.0f, 0.0f});
    }
    // The default point is the middle of the screen, where the offset from the centre is zero.
    GetScore* Show(float score, Engine::Vector3 screenPoint = {540.0f, 960.0f, 10.0f}) {
        Engine::GameObject* obj = pool->InstantiateOrGetObject(source.get(), parent);
        auto* popup = obj->GetComponent<GetScore>();
        popup->Setup(id(), screenPoint, score);
        return popup;
    }
    int id() const { return source->GetInstanceID(); }
    static Engine::RectTransform* Rect(GetScore* p) { return static_cast<Engine::RectTransform*>(p->transform()); }

    std::shared_ptr<Engine::GameObject> source;
    Engine::RectTransform* parent = nullptr;
};

struct ScoreCase {
    float score;
    const char* text;
    Engine::Color color;
    // Whether the pop-up starts at twice its size and shrinks to normal.
    bool pops;
};

// Zero goes with the positive scores in its plus sign and its entry, but has a colour of its own,
// white.
TEST_F(GetScoreTest, TextColourAndEntryFollowTheSign) {
    const ScoreCase cases[] = {
        {1500.0f, "+1,500", {1.0f, 235.0f / 255.0f, 4.0f / 255.0f, 1.0f}, true},
        {-300.0f, "-300", {1.0f, 0.0f, 0.0f, 1.0f}, false},
        {0.0f, "+0", {1.0f, 1.0f, 1.0f, 1.0f}, true},
    };
    for (const ScoreCase& c : cases) {
        SCOPED_TRACE(c.text);
        GetScore* popup = Show(c.score);
        EXPECT_EQ(popup->score()->text(), c.text);
        EXPECT_EQ(popup->score()->color(), c.color);
        EXPECT_FLOAT_EQ(popup->transform()->localScale().x, c.pops ? 2.0f : 1.0f);
        // Half a second is enough for the entry but not for the pop-up's whole second, so the next
        // case starts while this one is still running.
        Seconds(0.5f);
        EXPECT_NEAR(popup->transform()->localScale().x, 1.0f, 1e-4f);
    }
}

// The point is 640 - 540 = 100 right of the centre and 1010 - 960 = 50 above it. The pop-up then
// stands 225 further right and 30 lower, at (325, 20).
TEST_F(GetScoreTest, StandsBesideTheTilesScreenPoint) {
    GetScore* popup = Show(100.0f, {640.0f, 1010.0f, 5.0f});
    EXPECT_NEAR(popup->basePosition.x, 100.0f + 225.0f, 1e-3f);
    EXPECT_NEAR(popup->basePosition.y, 50.0f - 30.0f, 1e-3f);
    EXPECT_EQ(Rect(popup)->anchoredPosition(), popup->basePosition);
}

TEST_F(GetScoreTest, NegativeScoresTrembleSideToSideWithAShrinkingAmplitude) {
    GetScore* popup = Show(-300.0f);
    const Engine::Vector2 base = popup->basePosition;
    std::vector<float> offsets;
    // Sampling has to stop while the tremble still runs, because a resting offset of zero would
    // fail the strict check for alternating sides below.
    for (int i = 0; i < 29; ++i) {
        Frame();
        EXPECT_EQ(Rect(popup)->anchoredPosition().y, base.y);
        offsets.push_back(Rect(popup)->anchoredPosition().x - base.x);
    }
    // The first step is on the side the pop-up's sign was on: +16 times the value.
    EXPECT_GT(offsets[0], 0.0f);
    EXPECT_LE(offsets[0], 16.0f);
    EXPECT_GT(offsets[0], 14.0f);
    for (std::size_t i = 1; i < offsets.size(); ++i) {
        SCOPED_TRACE(i);
        // A negative product means that two neighbouring offsets have opposite signs.
        EXPECT_LT(offsets[i] * offsets[i - 1], 0.0f);  // alternating sides
        EXPECT_LE(std::abs(offsets[i]), std::abs(offsets[i - 1]));
    }
}

// At 0.75 s the pop-up is sinking and fading but not yet back in the pool. At 1 s it has sunk 200
// and counts as returned. The pool deactivates it instead of destroying it, so `popup` can still
// be read afterwards.
TEST_F(GetScoreTest, AfterOneSecondItIsBackInThePoolInactiveAndWhite) {
    GetScore* popup = Show(1500.0f);
    const Engine::Vector2 base = popup->basePosition;
    Seconds(0.75f);
    EXPECT_NEAR(Rect(popup)->anchoredPosition().x, base.x, 1e-3f);
    EXPECT_LT(Rect(popup)->anchoredPosition().y, base.y);
    EXPECT_LT(popup->score()->color().a, 1.0f);
    EXPECT_EQ(pool->GetInstanceCount(id()), 0);
    Seconds(0.25f);
    EXPECT_EQ(pool->GetInstanceCount(id()), 1);
    EXPECT_FALSE(popup->gameObject()->activeSelf());
    EXPECT_NEAR(Rect(popup)->anchoredPosition().y, base.y - 200.0f, 1e-3f);
    // The fade lowered the alpha, so the colour must be restored before the next use, or a reused
    // pop-up could start out faded.
    EXPECT_EQ(popup->score()->color(), Engine::Color::white());
    EXPECT_FALSE(popup->sequence().IsActive());

    // The next one reuses it.
    GetScore* again = Show(-20.0f);
    EXPECT_EQ(again, popup);
    EXPECT_EQ(again->score()->text(), "-20");
}

}  // namespace
}  // namespace ScreenTests
