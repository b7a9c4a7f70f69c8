/*
 * Queues pointer input, runs frames and checks which handlers are called and in what order. A
 * queued event does nothing until Frame(), which works through the queue in order, so several
 * events can fall in one frame. The first group writes each handler call to a shared journal and
 * compares whole sequences for a button lying over a full-screen surface. The second group drags a
 * slider and checks its value, its change notifications and the placement of its fill and handle.
 */
#include "UiFixture.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Slider.h"

using namespace UiTest;

namespace {

using Journal = std::vector<std::string>;
// Shared by the handlers and the click listener, so that calls on different objects end up in one
// sequence. It outlives a single test, which is why SetUp() clears it.
Journal journal;

// A button as a framework button builds on it: overriding every pointer hook
// and passing on to the base.
class LoggingButton : public Button {
public:
    // Each hook logs before it calls the base. That is why "click" comes before "onClick", which
    // is logged by a listener that the base click handler invokes.
    void OnPointerEnter(PointerEventData& e) override {
        journal.push_back("enter");
        Button::OnPointerEnter(e);
    }
    void OnPointerExit(PointerEventData& e) override {
        journal.push_back("exit");
        Button::OnPointerExit(e);
    }
    void OnPointerDown(PointerEventData& e) override {
        journal.push_back("down");
        Button::OnPointerDown(e);
    }
    void OnPointerUp(PointerEventData& e) override {
        journal.push_back("up");
        Button::OnPointerUp(e);
    }
    void OnPointerClick(PointerEventData& e) override {
        journal.push_back("click");
        Button::OnPointerClick(e);
    }
};

// A touch surface that only wants presses and releases, plus drags.
class Surface : public Behaviour,
                public IPointerDownHandler,
                public IPointerUpHandler,
                public IBeginDragHandler,
                public IDragHandler,
                public IEndDragHandler {
public:
    void OnPointerDown(PointerEventData&) override { journal.push_back("surface.down"); }
    void OnPointerUp(PointerEventData&) override { journal.push_back("surface.up"); }
    void OnBeginDrag(PointerEventData&) override { journal.push_back("surface.begin"); }
    void OnDrag(PointerEventData& e) override {
        journal.push_back("surface.drag");
        // Overwritten by each drag, so a test sees the movement of the last one and not a total.
        lastDelta = e.delta();
    }
    void OnEndDrag(PointerEventData&) override { journal.push_back("surface.end"); }
    Vector2 lastDelta;
};

class EventSystemTest : public UiWorld {
protected:
    void SetUp() override {
        UiWorld::SetUp();
        journal.clear();
        Screen::SetResolution(540, 960);
        canvas = MakeCanvas("Canvas", true);
        events = MakeEventSystem();
        // Made before the button and therefore behind it. At 1080 x 1920 units it fills the canvas
        // and catches the presses that miss the button.
        Image* surfaceImage = MakeImage("Surface", canvas->transform(), Vector2(), Vector2(1080, 1920));
        surface = surfaceImage->gameObject()->AddComponent<Surface>();
        // The button's own image plus a child hit area without handlers: hits
        // on either reach the button.
        Image* img = MakeImage("Button", canvas->transform(), Vector2(0, -400), Vector2(400, 200));
        button = img->gameObject()->AddComponent<LoggingButton>();
        // The same size as the button and on top of its image, so a press hits this child first.
        // It has no handlers, and the event has to climb to the parent to reach the button.
        hitChild = MakeImage("Collision", img->transform(), Vector2(), Vector2(400, 200));
        button->onClick().AddListener([] { journal.push_back("onClick"); });
        // Lets the scaler and the layout settle before a test asks for screen points.
        Frame();
    }

    Vector2 ButtonPoint() const { return EventSystem::ScreenPointOf(button->GetComponent<Image>()->rectTransform()); }

    Canvas* canvas = nullptr;
    EventSystem* events = nullptr;
    Surface* surface = nullptr;
    LoggingButton* button = nullptr;
    Image* hitChild = nullptr;
};

TEST_F(EventSystemTest, ScreenPointOfIsTheRectCentreInScreenPixels) {
    // Canvas units are half a pixel on this screen.
    EXPECT_TRUE(Vector2::ApproxEqual(ButtonPoint(), Vector2(270, 480 - 200), 1e-3f));
}

TEST_F(EventSystemTest, ATapOnAButtonEntersPressesReleasesClicksAndExitsInTheSameFrame) {
    Tap(ButtonPoint());
    Frame();
    // The exit comes in the same frame because a touch that has been lifted is no longer over
    // anything. Pointer 0 is therefore not over any object on the lines below.
    EXPECT_EQ(journal, (Journal{"enter", "down", "up", "click", "onClick", "exit"}));
    EXPECT_EQ(events->currentSelectedGameObject(), button->gameObject());
    EXPECT_FALSE(events->IsPointerOverGameObject(0));

    // A press elsewhere takes the selection away.
    journal.clear();
    // The button covers y from 230 to 330, so 700 lands on the surface. The surface handles
    // neither enter, exit nor click, which leaves two entries.
    Tap(Vector2(270, 700));
    Frame();
    EXPECT_EQ(journal, (Journal{"surface.down", "surface.up"}));
    EXPECT_EQ(events->currentSelectedGameObject(), nullptr);
}

TEST_F(EventSystemTest, PressSlideOffAndReleaseElsewhereGivesNoClick) {
    Vector2 p = ButtonPoint();
    Input::QueuePointer({0, PointerPhase::Down, p});
    Frame();
    EXPECT_EQ(journal, (Journal{"enter", "down"}));
    EXPECT_TRUE(button->isPointerDown());
    // 300 pixels up is y = 580, outside the button. The exit is reported at the move, while the
    // release still goes to the button because it took the press.
    Input::QueuePointer({0, PointerPhase::Move, p + Vector2(0, 300)});
    Frame();
    Input::QueuePointer({0, PointerPhase::Up, p + Vector2(0, 300)});
    Frame();
    EXPECT_EQ(journal, (Journal{"enter", "down", "exit", "up"}));
    EXPECT_FALSE(button->isPointerDown());

    // Pressing elsewhere and releasing on the button is no click either: the press went to the surface.
    journal.clear();
    Input::QueuePointer({0, PointerPhase::Down, p + Vector2(0, 300)});
    // No move is queued, so the release itself carries the pointer 300 pixels. That enters the
    // button and passes the drag threshold, which is why the surface gets begin and drag before
    // up. The exit comes last, when the touch is gone.
    Input::QueuePointer({0, PointerPhase::Up, p});
    Frame();
    EXPECT_EQ(journal, (Journal{"surface.down", "enter", "surface.begin", "surface.drag", "surface.up", "surface.end",
                                "exit"}));
}

TEST_F(EventSystemTest, DragsBeginPastTheThresholdAndEndAtTheRelease) {
    Vector2 p(270, 700);
    Input::QueuePointer({0, PointerPhase::Down, p});
    Input::QueuePointer({0, PointerPhase::Move, p + Vector2(5, 0)});
    Frame();
    EXPECT_EQ(journal, (Journal{"surface.down"})) << "5 px is under the threshold";
    Input::QueuePointer({0, PointerPhase::Move, p + Vector2(20, 0)});
    // The first move begins the drag and also counts as a drag, and this one adds a second. The
    // release is at the same point and adds none, so the last delta is (20, 30) - (20, 0) = (0,
    // 30).
    Input::QueuePointer({0, PointerPhase::Move, p + Vector2(20, 30)});
    Input::QueuePointer({0, PointerPhase::Up, p + Vector2(20, 30)});
    Frame();
    EXPECT_EQ(journal, (Journal{"surface.down", "surface.begin", "surface.drag", "surface.drag", "surface.up",
                                "surface.end"}));
    EXPECT_EQ(surface->lastDelta, Vector2(0, 30));
}

TEST_F(EventSystemTest, AHandlerThatDeactivatesTheButtonDoesNotBreakTheSequence) {
    // Added after the listener from SetUp() and run after it, so "onClick" is still logged before
    // the button goes inactive in the middle of its own event sequence.
    button->onClick().AddListener([this] { button->gameObject()->SetActive(false); });
    Tap(ButtonPoint());
    Frame();
    // The exit goes nowhere: an inactive object takes no events.
    EXPECT_EQ(journal, (Journal{"enter", "down", "up", "click", "onClick"}));
    Tap(ButtonPoint());
    Frame();
    // With the button inactive, the same point now hits the surface behind it.
    EXPECT_EQ(journal.back(), "surface.up");
}

class SliderTest : public UiWorld {
protected:
    void SetUp() override {
        UiWorld::SetUp();
        canvas = MakeCanvas();
        MakeEventSystem();
        // Slider 1000 x 40 at the centre; a fill area and a handle area stretched over it.
        GameObject* root = MakeElement("Slider", canvas->transform(), Vector2(0.5f, 0.5f), Vector2(), Vector2(1000, 40));
        root->AddComponent<Image>();
        slider = root->AddComponent<Slider>();
        // Anchors in the parent's corners and a size delta of zero make the rect equal to its
        // parent's, so both areas cover the full 1000 x 40 of the slider.
        auto stretch = [](GameObject* go) {
            RT(go)->SetAnchorMin(Vector2(0, 0));
            RT(go)->SetAnchorMax(Vector2(1, 1));
            RT(go)->SetSizeDelta(Vector2(0, 0));
        };
        GameObject* fillArea = MakeElement("FillArea", root->transform(), Vector2(), Vector2(), Vector2());
        stretch(fillArea);
        fill = MakeElement("Fill", fillArea->transform(), Vector2(), Vector2(), Vector2())->AddComponent<Image>();
        RT(fill->gameObject())->SetSizeDelta(Vector2(0, 0));
        GameObject* handleArea = MakeElement("HandleArea", root->transform(), Vector2(), Vector2(), Vector2());
        stretch(handleArea);
        handle = MakeImage("Handle", handleArea->transform(), Vector2(), Vector2(40, 40));
        RT(handle->gameObject())->SetSizeDelta(Vector2(40, 0));
        slider->SetFillRect(fill->rectTransform());
        slider->SetHandleRect(handle->rectTransform());
        // Records each notification, so a test can tell how often the value changed as well as
        // where it ended.
        slider->onValueChanged().AddListener([this](float v) { changes.push_back(v); });
    }
    Canvas* canvas = nullptr;
    Slider* slider = nullptr;
    Image* fill = nullptr;
    Image* handle = nullptr;
    std::vector<float> changes;
};

TEST_F(SliderTest, PressingAndDraggingSetTheValueAndMoveFillAndHandle) {
    // The slider is 1000 wide and centred at x = 540, so it runs from 40 to 1040 and each pixel is
    // worth 0.001 of the value.
    const float left = 540 - 500, y = 960;
    Input::QueuePointer({0, PointerPhase::Down, Vector2(left + 250, y)});
    Frame();
    EXPECT_NEAR(slider->value(), 0.25f, 1e-5f) << "a press off the handle jumps there";
    Input::QueuePointer({0, PointerPhase::Move, Vector2(left + 500, y + 100)});
    Input::QueuePointer({0, PointerPhase::Move, Vector2(left + 750, y + 100)});
    Frame();
    EXPECT_NEAR(slider->value(), 0.75f, 1e-5f) << "the drag follows outside the slider too";
    EXPECT_NEAR(RT(fill->gameObject())->anchorMax().x, 0.75f, 1e-5f);
    Vector3 c[4];
    RT(handle->gameObject())->GetWorldCorners(c);
    // The mean of opposite corners is the handle's centre, which should lie at x = 790 for a value
    // of 0.75.
    EXPECT_NEAR((c[0].x + c[2].x) * 0.5f, left + 750, 1e-3f);
    Input::QueuePointer({0, PointerPhase::Up, Vector2(left + 2000, y)});
    Frame();
    EXPECT_EQ(slider->value(), 1.0f) << "clamped";
    // 0.25 from the press, 0.5 and 0.75 from the two moves, and 1 from the release, which also
    // moves the pointer. The two moves share a frame but are still reported one by one.
    ASSERT_EQ(changes.size(), 4u);
    EXPECT_NEAR(changes[0], 0.25f, 1e-5f);
    EXPECT_NEAR(changes[1], 0.5f, 1e-5f);

    // Grabbing the handle off its centre does not make it jump.
    slider->SetValue(0.5f);
    // The handle is 40 wide and centred at 540, so 15 pixels to the right is still on it. The
    // slider has to remember that offset: the later move of 100 pixels then gives 0.6 and not
    // 0.615.
    Input::QueuePointer({0, PointerPhase::Down, Vector2(540 + 15, y)});
    Frame();
    EXPECT_EQ(slider->value(), 0.5f);
    Input::QueuePointer({0, PointerPhase::Move, Vector2(540 + 115, y)});
    Input::QueuePointer({0, PointerPhase::Up, Vector2(540 + 115, y)});
    Frame();
    EXPECT_NEAR(slider->value(), 0.6f, 1e-5f);
}

TEST_F(SliderTest, RangeWholeNumbersAndDirectionShapeTheValue) {
    slider->SetMaxValue(10.0f);
    slider->SetWholeNumbers(true);
    slider->SetDirection(Slider::Direction::RightToLeft);
    // x = 260 is 220 from the left end and 780 from the right. Counted from the right over a range
    // of 10, that is 7.8, rounded to 8.
    Input::QueuePointer({0, PointerPhase::Down, Vector2(540 - 500 + 220, 960)});
    Frame();
    EXPECT_EQ(slider->value(), 8.0f) << "78% from the right end, rounded";
    // Running from the right, the fill keeps its right edge at 1 and moves its left one: 1 - 8 /
    // 10 = 0.2.
    EXPECT_NEAR(RT(fill->gameObject())->anchorMin().x, 0.2f, 1e-5f);
    EXPECT_EQ(RT(fill->gameObject())->anchorMax().x, 1.0f);

    slider->SetInteractable(false);
    Input::QueuePointer({0, PointerPhase::Up, Vector2(540, 960)});
    // If it were accepted, this press at x = 940 would be 100 pixels from the right end and set
    // the value to 1. The release before it ends the earlier press, so this one counts as new.
    Input::QueuePointer({0, PointerPhase::Down, Vector2(540 + 400, 960)});
    Frame();
    EXPECT_EQ(slider->value(), 8.0f) << "a non-interactable slider ignores presses";
}

}  // namespace
