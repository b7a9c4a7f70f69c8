// The watch backend in front of a program's own: until the run begins the
// frames are the fixed boot step, after it each frame has its recorded step
// and input (scaled to this screen), the viewer's input never reaches the
// world, and the program's backend comes back whole.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/RunRecorder.h"
#include "engine/input/RunRecording.h"
#include "engine/platform/Application.h"
#include "engine/platform/HeadlessBackend.h"
#include "engine/platform/RunWatchBackend.h"
#include "engine/platform/Screen.h"

using namespace Engine;

namespace {

// A backend that counts what it is asked, so the test sees it keeps being used.
class CountingBackend final : public FrameBackend {
public:
    bool PumpEvents() override {
        ++pumps;
        return true;
    }
    float FrameDelta() override { return 0.5f; }
    void EndFrame() override { ++ends; }
    bool headless() const override { return true; }
    int pumps = 0, ends = 0;
};

RunRecording TwoFrames() {
    RunRecording run;
    run.gameVersion = "1.0.0";
    run.seed = 99;
    run.mode = 1;
    run.level = 1;
    run.screenWidth = 1080;
    run.screenHeight = 2340;
    run.heldKeys = {static_cast<std::uint8_t>(KeyCode::LeftShift)};
    run.frames = {{0.01f, 0, 1}, {0.02f, 1, 2}};
    run.events = {
        {RunRecording::EventKind::PointerDown, 0, 200.0f, 400.0f, {}},
        // The recorder's screen turned: later positions are on a 2340 x 1080 screen.
        {RunRecording::EventKind::Screen, 0, 2340.0f, 1080.0f, {}},
        {RunRecording::EventKind::PointerUp, 0, 234.0f, 108.0f, {}},
    };
    run.hasResult = true;
    return run;
}

class RunWatchBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        World::Reset();
        Input::Reset();
        Screen::Reset();
        Screen::SetResolution(540, 1170);
        RunRecorder::Uninstall();
        auto backend = std::make_unique<CountingBackend>();
        own = backend.get();
        app = std::make_unique<Application>(std::move(backend));
    }
    void TearDown() override {
        app.reset();
        RunRecorder::SetPlayback(nullptr);
        World::Reset();
        Input::Reset();
        Screen::Reset();
    }
    std::unique_ptr<Application> app;
    CountingBackend* own = nullptr;
};

TEST_F(RunWatchBackendTest, GivesTheRecordedFramesAndKeepsTheViewersInputAway) {
    const RunRecording run = TwoFrames();
    RunRecorder::SetPlayback(&run);
    RunWatchBackend* watch = RunWatchBackend::Install(*app, run, 0.25f);
    ASSERT_EQ(&app->backend(), watch);

    // Before the run begins: the boot step; what was held when it began is held.
    watch->QueueHeldInput();
    Input::QueuePointer({0, PointerPhase::Down, Vector2(10.0f, 10.0f)});
    ASSERT_TRUE(app->RunFrame());
    EXPECT_EQ(own->pumps, 1);
    EXPECT_EQ(own->ends, 1);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.25f);
    EXPECT_TRUE(Input::pointerEvents().empty());
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_TRUE(Input::GetKey(KeyCode::LeftShift));
    ASSERT_EQ(watch->viewerPointers().size(), 1u);

    RunRecorder::BeginRun(1, 1, "ja");
    EXPECT_EQ(watch->framesPlayed(), 0u);
    // A viewer's press in a recorded frame stays the viewer's.
    Input::QueuePointer({0, PointerPhase::Up, Vector2(20.0f, 20.0f)});
    ASSERT_TRUE(app->RunFrame());
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.01f);
    ASSERT_EQ(Input::pointerEvents().size(), 1u);
    EXPECT_EQ(Input::pointerEvents()[0].phase, PointerPhase::Down);
    EXPECT_FLOAT_EQ(Input::pointerEvents()[0].position.x, 100.0f);
    EXPECT_FLOAT_EQ(Input::pointerEvents()[0].position.y, 200.0f);
    ASSERT_EQ(watch->viewerPointers().size(), 1u);
    EXPECT_EQ(watch->viewerPointers()[0].phase, PointerPhase::Up);

    ASSERT_TRUE(app->RunFrame());
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.02f);
    ASSERT_EQ(Input::pointerEvents().size(), 1u);
    // Scaled from the turned recorder's screen; the viewer's screen stays as it is.
    EXPECT_FLOAT_EQ(Input::pointerEvents()[0].position.x, 54.0f);
    EXPECT_FLOAT_EQ(Input::pointerEvents()[0].position.y, 117.0f);
    EXPECT_EQ(Screen::width(), 540);
    EXPECT_EQ(Screen::height(), 1170);
    EXPECT_TRUE(watch->finished());
    EXPECT_TRUE(watch->viewerPointers().empty());

    // Past the run: the program's own pace, and no input at all for the world.
    ASSERT_TRUE(app->RunFrame());
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.5f);
    EXPECT_TRUE(Input::pointerEvents().empty());

    RunWatchBackend::Uninstall(*app);
    EXPECT_EQ(&app->backend(), own);
    const int pumps = own->pumps;
    Input::QueuePointer({0, PointerPhase::Down, Vector2(30.0f, 30.0f)});
    ASSERT_TRUE(app->RunFrame());
    EXPECT_EQ(own->pumps, pumps + 1);
    ASSERT_EQ(Input::pointerEvents().size(), 1u);
    EXPECT_FLOAT_EQ(Input::pointerEvents()[0].position.x, 30.0f);
    // A second uninstall finds nothing to take away.
    RunWatchBackend::Uninstall(*app);
    EXPECT_EQ(&app->backend(), own);
}

TEST_F(RunWatchBackendTest, ThePlatformAskingToQuitStillEndsTheProgram) {
    class Quitting final : public FrameBackend {
    public:
        bool PumpEvents() override { return false; }
        float FrameDelta() override { return 0.1f; }
        bool headless() const override { return true; }
    };
    app.reset();
    app = std::make_unique<Application>(std::make_unique<Quitting>());
    const RunRecording run = TwoFrames();
    RunWatchBackend::Install(*app, run);
    EXPECT_FALSE(app->RunFrame());
    EXPECT_TRUE(Application::quitRequested());
}

TEST_F(RunWatchBackendTest, SwappingInNothingIsRefused) {
    EXPECT_THROW(app->SwapBackend(nullptr), std::invalid_argument);
    EXPECT_EQ(&app->backend(), own);
}

}  // namespace
