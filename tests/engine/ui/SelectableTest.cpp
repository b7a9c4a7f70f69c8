/*
 * Drives buttons and toggles with pointer input and checks their state, tint and events. Input is
 * queued by Tap or QueuePointer, and the Frame call after it delivers the input and advances any
 * fade, so results are read after Frame. Colours are read from the canvas renderer, where the
 * control puts its tint, not from the image's own colour. SelectableTest supplies one button with
 * a click counter, and ToggleTest builds toggles that log their changes in order.
 */
#include "UiFixture.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"

using namespace UiTest;

namespace {

class SelectableTest : public UiWorld {
protected:
    void SetUp() override {
        UiWorld::SetUp();
        canvas = MakeCanvas();
        MakeEventSystem();
        // The button spans 440 to 640 by 910 to 1010, so the pointer position (540, 960) used
        // throughout is its middle.
        image = MakeImage("Button", canvas->transform(), Vector2(), Vector2(200, 100));
        button = image->gameObject()->AddComponent<Button>();
        // This counter is the first listener on the button, which matters to the test that removes
        // listeners during a click.
        button->onClick().AddListener([this] { ++clicks; });
    }
    Color Shown() const { return image->canvasRenderer().GetColor(); }

    Canvas* canvas = nullptr;
    Image* image = nullptr;
    Button* button = nullptr;
    int clicks = 0;
};

TEST_F(SelectableTest, TheTargetGraphicFadesToTheStateColourOverTheDurationInRealTime) {
    ColorBlock colors;
    colors.pressedColor = Color(0.5f, 0.5f, 0.5f, 1.0f);
    colors.highlightedColor = Color::white();
    colors.fadeDuration = 0.1f;  // six frames
    button->SetColors(colors);
    EXPECT_EQ(button->targetGraphic(), image) << "the graphic on the same object by default";
    // Transitions ignore the time scale: a paused game still animates its buttons.
    Time::SetTimeScale(0.0f);

    // There is no matching release, so the button stays pressed while the frames below run.
    Input::QueuePointer({0, PointerPhase::Down, Vector2(540, 960)});
    Frame();
    EXPECT_EQ(button->currentSelectionState(), Selectable::SelectionState::Pressed);
    EXPECT_EQ(Shown(), Color::white()) << "the fade starts from the current colour";
    for (int i = 0; i < 3; ++i) Frame();
    // Three of the six frames are half of the fade, halfway from 1 to 0.5, which is 0.75.
    EXPECT_TRUE(Color::ApproxEqual(Shown(), Color(0.75f, 0.75f, 0.75f, 1.0f), 1e-4f));
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_TRUE(Color::ApproxEqual(Shown(), Color(0.5f, 0.5f, 0.5f, 1.0f), 1e-5f));
    EXPECT_FALSE(image->isFading());

    // The draw list carries the tint without the image regenerating its mesh.
    EXPECT_TRUE(Color::ApproxEqual(canvas->drawBatches()[0].vertices[0].color, Color(0.5f, 0.5f, 0.5f, 1.0f), 1e-5f));
}

TEST_F(SelectableTest, WithoutAFadeANonInteractableControlShowsTheDisabledColourAtOnce) {
    ColorBlock colors;
    colors.disabledColor = Color(0.3f, 0.3f, 0.3f, 1.0f);
    colors.colorMultiplier = 2.0f;
    colors.fadeDuration = 0.0f;
    button->SetColors(colors);
    button->SetInteractable(false);
    // The state colour is multiplied by 2, alpha included: 0.3 becomes 0.6 and 1 becomes 2, with
    // no clamp. No frame runs in between, so a zero duration applies the colour inside the setter.
    EXPECT_TRUE(Color::ApproxEqual(Shown(), Color(0.6f, 0.6f, 0.6f, 2.0f)));
    EXPECT_EQ(button->currentSelectionState(), Selectable::SelectionState::Disabled);

    Tap(Vector2(540, 960));
    Frame();
    EXPECT_EQ(clicks, 0);
    button->SetInteractable(true);
    // White times 2 gives 2 in each channel, again without a frame.
    EXPECT_TRUE(Color::ApproxEqual(Shown(), Color(2.0f, 2.0f, 2.0f, 2.0f)));
}

TEST_F(SelectableTest, ACanvasGroupThatStopsInteractionDisablesTheControlsBelowIt) {
    ColorBlock colors;
    colors.fadeDuration = 0.0f;
    colors.disabledColor = Color(0.65f, 0.65f, 0.65f, 1.0f);
    button->SetColors(colors);
    auto* group = canvas->gameObject()->AddComponent<CanvasGroup>();
    group->SetInteractable(false);
    // The group sits on the canvas, above the button; the button's state is read after a frame has
    // run.
    Frame();
    EXPECT_EQ(button->currentSelectionState(), Selectable::SelectionState::Disabled);
    EXPECT_TRUE(Color::ApproxEqual(Shown(), colors.disabledColor));
    Tap(Vector2(540, 960));
    Frame();
    EXPECT_EQ(clicks, 0);
    group->SetInteractable(true);
    // Tapped with no frame after re-enabling, so the control must be usable again by the time this
    // one frame delivers the click.
    Tap(Vector2(540, 960));
    Frame();
    EXPECT_EQ(clicks, 1);
}

TEST_F(SelectableTest, ListenersCanReplaceThemselvesWhileTheClickIsBeingDelivered) {
    int replaced = 0;
    button->onClick().AddListener([&] {
        // This removes the running listener and the fixture's counter too. The next line still
        // uses what this lambda captured, so the event must keep a listener alive until it
        // returns.
        button->onClick().RemoveAllListeners();
        button->onClick().AddListener([&] { ++replaced; });
    });
    Tap(Vector2(540, 960));
    Frame();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(replaced, 0) << "a listener added during the click waits for the next one";
    Tap(Vector2(540, 960));
    Frame();
    // Still 1, because the counter was removed during the first click; only the replacement hears
    // the second.
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(replaced, 1);
}

class ToggleTest : public UiWorld {
protected:
    // Builds a background that carries the Toggle, with a smaller check mark as its child. The
    // listener is attached last, so changes made while joining a group are not logged.
    Toggle* MakeToggle(const std::string& name, Vector2 position, ToggleGroup* group = nullptr) {
        Image* bg = MakeImage(name, canvas->transform(), position, Vector2(100, 100));
        Image* check = MakeImage(name + "Check", bg->transform(), Vector2(), Vector2(60, 60));
        auto* t = bg->gameObject()->AddComponent<Toggle>();
        // Without a transition the check mark's alpha jumps straight to 0 or 1, and the tests can
        // compare it exactly.
        t->SetToggleTransition(Toggle::ToggleTransition::None);
        t->SetGraphic(check);
        if (group) t->SetGroup(group);
        // The name is captured by value because the parameter is gone by the time the toggle
        // changes.
        t->onValueChanged().AddListener([this, name](bool on) { changes.push_back(name + (on ? " on" : " off")); });
        return t;
    }
    static float CheckAlpha(Toggle* t) { return t->graphic()->canvasRenderer().GetAlpha(); }
    void SetUp() override {
        UiWorld::SetUp();
        canvas = MakeCanvas();
        MakeEventSystem();
    }
    Canvas* canvas = nullptr;
    std::vector<std::string> changes;
};

TEST_F(ToggleTest, ATapFlipsTheToggleAndShowsOrHidesItsGraphic) {
    Toggle* t = MakeToggle("T", Vector2());
    EXPECT_FALSE(t->isOn());
    EXPECT_EQ(CheckAlpha(t), 0.0f);
    Tap(Vector2(540, 960));
    Frame();
    EXPECT_TRUE(t->isOn());
    EXPECT_EQ(CheckAlpha(t), 1.0f);
    Tap(Vector2(540, 960));
    Frame();
    EXPECT_FALSE(t->isOn());
    EXPECT_EQ(CheckAlpha(t), 0.0f);
    EXPECT_EQ(changes, (std::vector<std::string>{"T on", "T off"}));
    t->SetIsOnWithoutNotify(true);
    // The count stays at the two entries from the taps, so the silent setter told no listener.
    EXPECT_EQ(changes.size(), 2u);
}

TEST_F(ToggleTest, AGroupKeepsOneToggleOn) {
    auto* group = canvas->gameObject()->AddComponent<ToggleGroup>();
    Toggle* a = MakeToggle("A", Vector2(-200, 0), group);
    Toggle* b = MakeToggle("B", Vector2(200, 0), group);
    a->SetIsOn(true);
    // Forgets the "A on" entry from the set-up, leaving what the tap causes.
    changes.clear();
    Tap(Vector2(540 + 200, 960));
    Frame();
    EXPECT_FALSE(a->isOn());
    EXPECT_TRUE(b->isOn());
    // The order is part of the check: the toggle that gives way reports before the one that takes
    // over.
    EXPECT_EQ(changes, (std::vector<std::string>{"A off", "B on"}));
    // Tapping the toggle that is on cannot leave the group empty, and changes nothing.
    changes.clear();
    Tap(Vector2(540 + 200, 960));
    Frame();
    EXPECT_TRUE(b->isOn());
    EXPECT_TRUE(changes.empty());
    group->SetAllowSwitchOff(true);
    Tap(Vector2(540 + 200, 960));
    Frame();
    // The same tap that was refused a moment ago now switches the toggle off, leaving the group
    // with none on.
    EXPECT_FALSE(b->isOn());
    EXPECT_FALSE(group->AnyTogglesOn());
}

}  // namespace
