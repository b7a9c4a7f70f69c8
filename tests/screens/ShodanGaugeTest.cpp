#include <string_view>

#include "ScreenFixture.h"
#include "engine/content/TemplateReader.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"

namespace ScreenTests {
namespace {

using Vornik::ShodanGauge;

// The ref must name the child that holds the image, since the gauge reaches its fill through it.
// The canvas group sits beside the gauge and carries the fades.
constexpr std::string_view kGaugeTemplate = R"({
  "name": "Gauge", "rect": true,
  "components": [
    {"type": "ShodanGauge", "fields": {"_gauge": {"ref": "Fill", "component": "Image"}}},
    {"type": "CanvasGroup"}
  ],
  "children": [
    {"name": "Fill", "rect": true,
     "components": [{"type": "Image", "fields": {"_type": "Filled", "_fillMethod": "Horizontal"}}]}
  ]
})";

// A gauge on the main canvas, set up as the HUD sets it up.
class ShodanGaugeTest : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        Engine::GameObject* source = Engine::TemplateReader::Read(kGaugeTemplate, "Gauge.prefab", "Test/Gauge", "Gauge");
        ASSERT_NE(source, nullptr);
        Engine::GameObject* copy = Engine::GameObject::Instantiate(source, ui->mainCanvas()->transform());
        // The object read from the template only serves as the source of the copy; destroying it
        // leaves a single gauge in the world.
        Engine::Object::DestroyImmediate(source);
        gauge = copy->GetComponent<ShodanGauge>();
        group = copy->GetComponent<Engine::UI::CanvasGroup>();
        ASSERT_NE(gauge, nullptr);
        gauge->Setup();
    }

    // The play state's decide handler: a press stops a gauge that is still running.
    void Press() {
        // Hides the base fixture's Press for pointer input. The isStop guard matters because Stop
        // called again replays the fade.
        if (!gauge->isStop()) gauge->Stop();
    }
    // The judgement the play state makes once the gauge has finished.
    static const char* Judge(float fill) {
        // A full gauge is tested first, so 1.0 is a miss and not merely bad. The good range
        // includes both ends: 0.85 is good, 0.95 is bad.
        if (fill >= 1.0f) return "miss";
        return fill >= 0.8f && fill <= 0.9f ? "good" : "bad";
    }

    ShodanGauge* gauge = nullptr;
    Engine::UI::CanvasGroup* group = nullptr;
};

TEST_F(ShodanGaugeTest, SetupHidesAndPlayInFadesInEmpty) {
    EXPECT_FALSE(gauge->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(group->alpha(), 0.0f);
    EXPECT_FLOAT_EQ(gauge->fill(), 0.0f);

    bool shown = false;
    gauge->PlayIn([&] { shown = true; });
    EXPECT_TRUE(gauge->gameObject()->activeSelf());
    Seconds(0.15f);
    EXPECT_GT(group->alpha(), 0.0f);
    EXPECT_LT(group->alpha(), 1.0f);
    EXPECT_FALSE(shown);
    Seconds(0.15f);
    EXPECT_TRUE(shown);
    EXPECT_FLOAT_EQ(group->alpha(), 1.0f);
}

TEST_F(ShodanGaugeTest, WithoutAPressTheGaugeRunsFullAndMisses) {
    gauge->PlayIn();
    Seconds(0.3f);
    int completions = 0;
    gauge->StartGauge([&] {
        // Pressing from inside the completion callback must not complete the run a second time.
        ++completions;
        Press();
    });
    Seconds(1.0f);
    // In-quadratic: a quarter full at half time.
    EXPECT_NEAR(gauge->fill(), 0.25f, 0.01f);
    Seconds(1.0f);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(gauge->fill(), 1.0f);
    EXPECT_TRUE(gauge->isStop());
    Seconds(0.6f);
    EXPECT_TRUE(gauge->isCompleteEnd());
    EXPECT_STREQ(Judge(gauge->fill()), "miss");
}

TEST_F(ShodanGaugeTest, APressFreezesTheFillAndLaterPressesChangeNothing) {
    gauge->PlayIn();
    Seconds(0.3f);
    bool full = false;
    gauge->StartGauge([&] { full = true; });
    // The run lasts 2 s, so at 1.85 s the fill is 0.925 squared, about 0.856, inside the good
    // range.
    Seconds(1.85f);
    Press();
    const float frozen = gauge->fill();
    EXPECT_NEAR(frozen, 0.856f, 0.002f);
    EXPECT_STREQ(Judge(frozen), "good");

    Seconds(0.2f);  // during the pause
    Press();
    EXPECT_EQ(gauge->fill(), frozen);
    Seconds(0.25f);  // during the fade
    Press();
    gauge->Stop();  // even a second stop only replays the fade
    Seconds(1.0f);
    EXPECT_EQ(gauge->fill(), frozen);
    // A stopped run never reports itself full, even long after it would have ended.
    EXPECT_FALSE(full);
    EXPECT_TRUE(gauge->isStop());
    EXPECT_TRUE(gauge->isCompleteEnd());
}

TEST_F(ShodanGaugeTest, StopFlagsHoldForSixTenthsOfASecondThenTheGaugeIsGone) {
    gauge->PlayIn();
    Seconds(0.3f);
    gauge->StartGauge();
    Seconds(1.0f);
    bool done = false;
    gauge->Stop([&] { done = true; });
    EXPECT_TRUE(gauge->isStop());
    // 0.6 s is 36 frames, so the end flag and the callback must come on the 36th and not one frame
    // earlier.
    Frames(35);
    EXPECT_TRUE(gauge->isStop());
    EXPECT_FALSE(gauge->isCompleteEnd());
    EXPECT_FALSE(done);
    Frame();
    EXPECT_TRUE(gauge->isCompleteEnd());
    EXPECT_TRUE(done);
    EXPECT_FLOAT_EQ(group->alpha(), 0.0f);
    EXPECT_FLOAT_EQ(gauge->transform()->localScale().x, 1.5f);

    // The next bonus reuses the gauge from a clean state.
    gauge->PlayIn();
    EXPECT_FALSE(gauge->isStop());
    // PlayIn has to clear both flags, the fill and the 1.5 scale left by the fade; otherwise the
    // next run would look finished before it began.
    EXPECT_FALSE(gauge->isCompleteEnd());
    EXPECT_FLOAT_EQ(gauge->fill(), 0.0f);
    EXPECT_FLOAT_EQ(gauge->transform()->localScale().x, 1.0f);
}

TEST_F(ShodanGaugeTest, StopBeforeStartOnlyFades) {
    gauge->PlayIn();
    Seconds(0.3f);
    // Without StartGauge there is no fill to freeze, yet the end flag must still be set, or an
    // owner waiting on it would hang.
    gauge->Stop();
    Seconds(0.6f);
    EXPECT_TRUE(gauge->isCompleteEnd());
    EXPECT_FLOAT_EQ(gauge->fill(), 0.0f);
}

// The gauge's animations outlive what they move: the fill image, the canvas
// group or the gauge itself may be destroyed while one runs. The rest of the
// animation must leave them alone, and a completion that belongs to a
// destroyed gauge is dropped, as for any tween of a dead object.
TEST_F(ShodanGaugeTest, AnimationsSurviveTheDestructionOfWhatTheyMove) {
    enum class Animation { FadeIn, Fill, Stop };
    enum class Victim { FillImage, CanvasGroup, Gauge };
    struct Case {
        const char* name;
        Animation animation;
        Victim victim;
        bool completes;
    };
    const Case cases[] = {
        {"fill image during the fill", Animation::Fill, Victim::FillImage, true},
        {"canvas group during the fade in", Animation::FadeIn, Victim::CanvasGroup, true},
        {"canvas group during the stop", Animation::Stop, Victim::CanvasGroup, true},
        {"gauge during the fill", Animation::Fill, Victim::Gauge, false},
        {"gauge during the stop", Animation::Stop, Victim::Gauge, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        gauge->gameObject()->SetActive(true);
        bool done = false;
        auto onComplete = [&done] { done = true; };
        switch (c.animation) {
            case Animation::FadeIn: gauge->PlayIn(onComplete); break;
            case Animation::Fill: gauge->StartGauge(onComplete); break;
            case Animation::Stop: gauge->Stop(onComplete); break;
        }
        Seconds(0.2f);
        switch (c.victim) {
            case Victim::FillImage: Engine::Object::Destroy(gauge->transform()->GetChild(0)->gameObject()); break;
            case Victim::CanvasGroup: Engine::Object::Destroy(group); break;
            case Victim::Gauge: Engine::Object::Destroy(gauge); break;
        }
        Seconds(2.5f);
        EXPECT_EQ(done, c.completes);
    }
}

}  // namespace
}  // namespace ScreenTests
