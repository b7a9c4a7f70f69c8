#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/core/Behaviour.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"

using namespace Engine;

namespace {

// Samples the input state from inside the frame, as game code does.
class Sampler : public Behaviour {
public:
    // Each Update appends one entry, so an index is a frame counted from zero.
    std::vector<bool> down, held, pointerDown;

protected:
    void Update() override {
        down.push_back(Input::GetKeyDown(KeyCode::Space));
        held.push_back(Input::GetKey(KeyCode::Space));
        pointerDown.push_back(Input::GetMouseButtonDown(0));
    }
};

class InputTest : public TestSupport::EngineFixture {
protected:
};

TEST_F(InputTest, AnEventIsSeenInTheFrameAfterItWasQueuedAndAPressLastsOneFrame) {
    auto* s = GameObject::Create("s")->AddComponent<Sampler>();
    World::Get().Step(1.0f / 60);  // Start
    Input::QueueKey(KeyCode::Space, true);
    Input::QueuePointer({0, PointerPhase::Down, Vector2(10, 20)});
    World::Get().Step(1.0f / 60);
    World::Get().Step(1.0f / 60);
    Input::QueueKey(KeyCode::Space, false);
    World::Get().Step(1.0f / 60);
    // The press queued after the first step shows at index 1 only, while held stays true until the
    // release, queued after the third step, clears it at index 3.
    EXPECT_EQ(s->down, (std::vector<bool>{false, true, false, false}));
    EXPECT_EQ(s->held, (std::vector<bool>{false, true, true, false}));
    EXPECT_EQ(s->pointerDown, (std::vector<bool>{false, true, false, false}));
    EXPECT_EQ(Input::mousePosition(), Vector2(10, 20));
}

TEST_F(InputTest, APressAndAReleaseInOneFrameAreBothSeen) {
    Input::QueuePointer({0, PointerPhase::Down, Vector2(1, 1)});
    Input::QueuePointer({0, PointerPhase::Up, Vector2(1, 1)});
    World::Get().Step(1.0f / 60);
    // Both edges are reported, although the held state already follows the later event, the
    // release.
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::pointerEvents().size(), 2u);
}

// Typed text is read in the frame after it arrived, once; an input method's
// composition stays up until it changes or text is committed.
TEST_F(InputTest, TextIsReadForOneFrameAndACommitEndsTheComposition) {
    Input::QueueComposition("\u305f");
    World::Get().Step(1.0f / 60.0f);
    EXPECT_EQ(Input::compositionString(), "\u305f");
    EXPECT_EQ(Input::inputString(), "");
    World::Get().Step(1.0f / 60.0f);
    EXPECT_EQ(Input::compositionString(), "\u305f") << "kept across frames";
    Input::QueueText("\u7530");
    Input::QueueText("7");
    World::Get().Step(1.0f / 60.0f);
    EXPECT_EQ(Input::inputString(), "\u75307") << "both commits of the frame";
    EXPECT_EQ(Input::compositionString(), "");
    World::Get().Step(1.0f / 60.0f);
    EXPECT_EQ(Input::inputString(), "");
}

// A browser's keyboard deletes through the page's own field: the erase
// comes before the frame's text, takes back text queued before it in the same
// frame a whole character at a time, and lasts one frame.
TEST_F(InputTest, AnEraseTakesBackQueuedCharactersFirstAndTheRestBeforeTheText) {
    Input::QueueText("a\u592a");  // a太: four bytes, two characters
    Input::QueueErase(1);
    World::Get().Step(1.0f / 60.0f);
    EXPECT_EQ(Input::inputString(), "a");
    EXPECT_EQ(Input::erasedCharacters(), 0) << "what was taken back never reached the frame";
    Input::QueueText("\u7530");
    Input::QueueErase(3);
    Input::QueueText("x");
    Input::QueueErase(0);
    World::Get().Step(1.0f / 60.0f);
    EXPECT_EQ(Input::erasedCharacters(), 2) << "one character was the frame's own";
    EXPECT_EQ(Input::inputString(), "x");
    World::Get().Step(1.0f / 60.0f);
    EXPECT_EQ(Input::erasedCharacters(), 0);
    EXPECT_EQ(Input::inputString(), "");
}

// The focus going with a finger down: the press is released, as a phone
// cancels a touch, and a pointer already released in the queue is not
// released twice.
TEST_F(InputTest, ReleasingHeldPointersEndsEveryPressOnce) {
    Input::QueuePointer({0, PointerPhase::Down, Vector2(10, 20)});
    Input::QueuePointer({1, PointerPhase::Down, Vector2(30, 40)});
    World::Get().Step(1.0f / 60.0f);
    ASSERT_TRUE(Input::GetMouseButton(0));
    Input::QueuePointer({1, PointerPhase::Up, Vector2(30, 40)});
    Input::ReleaseHeldPointers();
    World::Get().Step(1.0f / 60.0f);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
    int ups = 0;
    for (const PointerEvent& e : Input::pointerEvents()) ups += e.phase == PointerPhase::Up;
    EXPECT_EQ(ups, 2) << "one each";
    Input::ReleaseHeldPointers();
    World::Get().Step(1.0f / 60.0f);
    EXPECT_TRUE(Input::pointerEvents().empty()) << "nothing is down any more";
}

TEST(KeyCodeTest, NamesRoundTrip) {
    for (auto k : {KeyCode::Space, KeyCode::LeftShift, KeyCode::LeftControl, KeyCode::Z, KeyCode::Alpha9})
        EXPECT_EQ(KeyFromName(KeyName(k)), k);
    EXPECT_FALSE(KeyFromName("Hyper").has_value());
}

}  // namespace
