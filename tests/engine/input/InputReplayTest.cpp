/*
 * Checks scripted input: Parse turns lines of JSON into timed commands, and Feed delivers those
 * whose time has come. Bad lines fail in Parse with their line number, while unknown commands fail
 * only once they are due. The later tests call Feed from a hook at the beginning of each frame and
 * watch the effect through Input and Application. They reset the world before and after, because
 * it is global and they use no fixture.
 */
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/InputReplay.h"
#include "engine/platform/Application.h"
#include "engine/platform/Screen.h"

using namespace Engine;

namespace {

TEST(InputReplayTest, MalformedLinesAreRejectedWithTheirLineNumber) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"{\"at\": 0, \"press\": \"down\"}\nnot json", "replay line 2: not a JSON object"},
        {"{\"press\": \"down\"}", "replay line 1: needs a number \"at\""},
        {"{\"at\": 2}\n\n{\"at\": 1}", "replay line 3: \"at\" goes back in time"},
        {"{\"at\": -1}", "replay line 1: \"at\" must not be negative"},
        {"{\"at\": 1, \"quit\": false}", "replay line 1: \"quit\" must be true"},
        {"{\"at\": 1, \"quit\": null}", "replay line 1: \"quit\" must be true"},
        {"{\"at\": 1, \"press\": \"down\", \"quit\": true}", "replay line 1: one command a line, not \"press\" and \"quit\""},
        {"{\"at\": 1, \"press\": \"down\", \"x\": 3}", "replay line 1: \"press\" takes no member \"x\""},
        {"{\"at\": 1, \"key\": \"LeftShift\"}", "replay line 1: \"key\" needs a boolean \"held\""},
        {"{\"at\": 1, \"press\": \"sideways\"}", "replay line 1: \"press\" must be \"down\" or \"up\""},
    };
    for (const Case& c : cases) {
        try {
            InputReplay::Parse(c.text);
            // Reached only if Parse did not throw. It records a failure without throwing, so the
            // handler below does not swallow it.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

TEST(InputReplayTest, UnknownCommandsFailWhenDueUnlessAnExtensionTakesThem) {
    // Parse accepts both unknown names, because an extension may still be set before they are due.
    auto replay = InputReplay::Parse("{\"at\": 0, \"jump\": 1}\n{\"at\": 0, \"click\": \"X\"}");
    EXPECT_THROW(replay.Feed(0.0), std::invalid_argument);
    auto withExt = InputReplay::Parse("{\"at\": 0, \"click\": \"X\"}");
    std::string clicked;
    withExt.SetExtension([&](const InputReplay::Command& c) {
        clicked = c.body["click"].get<std::string>();
        // True tells the replay that the command was taken, so it does not throw.
        return true;
    });
    withExt.Feed(0.0);
    EXPECT_EQ(clicked, "X");
    EXPECT_TRUE(withExt.finished());
}

TEST(InputReplayTest, CommandsArriveInTheFrameTheirTimeIsReachedAtTheScreenCentre) {
    World::Reset();
    Screen::SetResolution(540, 1170);
    auto replay = InputReplay::Parse("{\"at\": 0.5, \"press\": \"down\"}\n{\"at\": 0.5, \"key\": \"LeftShift\", \"held\": true}");
    // The hook holds the replay by reference, so it has to be removed before the replay goes out
    // of scope.
    int token = World::Get().AddStageHook(FrameStage::Begin, [&] { replay.Feed(Time::realtimeSinceStartup()); });
    int pressedFrame = -1;
    // The bound ends the loop if the press does not arrive, which leaves pressedFrame at -1 and
    // fails the check below.
    for (int f = 1; f <= 40 && pressedFrame < 0; ++f) {
        World::Get().Step(1.0f / 60.0f);
        if (Input::GetMouseButtonDown(0)) pressedFrame = f;
    }
    World::Get().RemoveStageHook(token);
    // At 1/60 second a frame, the 0.5 seconds are reached in frame 30, and the press is visible in
    // that same frame.
    EXPECT_EQ(pressedFrame, 30);
    EXPECT_TRUE(Input::GetKey(KeyCode::LeftShift));
    // The script gives no position, so the press lands at half of 540 by 1170.
    EXPECT_EQ(Input::mousePosition(), Vector2(270, 585));
    World::Reset();
}

// A script loses and regains the focus as a window would, and types text.
TEST(InputReplayTest, FocusAndTextLinesReachTheApplicationAndInput) {
    World::Reset();
    auto replay = InputReplay::Parse(
        "{\"at\": 0, \"press\": \"down\"}\n"
        "{\"at\": 0.1, \"focus\": false}\n"
        "{\"at\": 0.1, \"text\": \"\u592a\u90ce\"}\n"
        "{\"at\": 0.2, \"focus\": true}\n"
        "{\"at\": 0.2, \"composition\": \"\u305f\"}");
    int token = World::Get().AddStageHook(FrameStage::Begin, [&] { replay.Feed(Time::realtimeSinceStartup()); });
    bool releasedByFocus = false, sawText = false, wasUnfocused = false;
    // Twenty frames cover a third of a second, enough to pass the last lines at 0.2.
    for (int f = 0; f < 20; ++f) {
        World::Get().Step(1.0f / 60.0f);
        // These states come and go within the loop, so they are collected frame by frame instead
        // of being read at the end.
        wasUnfocused |= !Application::isFocused();
        // The script has no line that lifts the press, so a release seen here comes from the loss
        // of focus.
        if (!Application::isFocused() && Input::GetMouseButtonUp(0)) releasedByFocus = true;
        sawText |= Input::inputString() == "\u592a\u90ce";
    }
    World::Get().RemoveStageHook(token);
    EXPECT_TRUE(wasUnfocused);
    EXPECT_TRUE(releasedByFocus) << "the press held while the focus went is released";
    EXPECT_TRUE(sawText);
    EXPECT_TRUE(Application::isFocused());
    // The composition was the last line fed and nothing has replaced it, so it is still up after
    // the loop.
    EXPECT_EQ(Input::compositionString(), "\u305f");
    World::Reset();
}

}  // namespace
