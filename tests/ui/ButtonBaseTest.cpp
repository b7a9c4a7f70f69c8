/*
 * Drives buttons with simulated pointer input and checks clicks, locks, scale, colour and hit area
 * frame by frame. Two locks are at play: a global one that a click takes for 0.2 s and that stops
 * other buttons too, and one on a panel that stops just that panel's buttons. Time advances only
 * through Frame and Frames, at 60 frames per second, so waits are written as frame counts: 13 or
 * 14 frames are just over 0.2 s. Handlers count into fixture fields or locals, which the tests
 * read after the frame has run.
 */
#include "UIFixture.h"
#include "assets/EffectManager.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/Log.h"
#include "services/SoundManager.h"
#include "engine/tween/Ease.h"
#include "engine/ui/Image.h"
#include "ui/ButtonBase.h"
#include "ui/GraphicCast.h"
#include "ui/InputLockBehaviour.h"

using namespace UITests;
using Engine::PointerPhase;
using Engine::Vector2;
using Quillmoor::ButtonBase;
using Quillmoor::CanvasType;

namespace {

// Two panels, each with a 400 x 200 button: A at the centre of the screen,
// B 500 units above it. Every click is counted per button.
class ButtonBaseTest : public UIFixture {
protected:
    void SetUp() override {
        // The base must run first, because it provides the ui used on the next lines.
        UIFixture::SetUp();
        panelA = ui->CreatePanel<TestPanel>("Prefabs/UI/ButtonPanel", CanvasType::Main);
        panelB = ui->CreatePanel<TestPanel>("Prefabs/UI/ButtonPanel", CanvasType::Main);
        ASSERT_TRUE(panelA && panelB);
        a = ButtonOf(panelA);
        b = ButtonOf(panelB);
        ASSERT_TRUE(a && b);
        a->myRectTransform()->SetAnchoredPosition(Vector2(0, 0));
        // A covers heights -100 to 100 and B 400 to 600, so a tap on one cannot land on the other.
        b->myRectTransform()->SetAnchoredPosition(Vector2(0, 500));
        a->SetOnClick([this] { ++clicksA; });
        b->SetOnClick([this] { ++clicksB; });
        // Runs one frame so that the new positions have been processed before a test aims at them.
        Frame();
    }
    // Returns null if the panel has no child named "Button" or the child has no ButtonBase; SetUp
    // stops the test in that case.
    static ButtonBase* ButtonOf(TestPanel* panel) {
        Engine::Transform* t = panel->transform()->Find("Button");
        return t ? t->gameObject()->GetComponent<ButtonBase>() : nullptr;
    }
    static Vector2 Centre(ButtonBase* button) { return Engine::UI::EventSystem::ScreenPointOf(button->myRectTransform()); }
    // Reads x alone to stand for the button's scale.
    static float Scale(ButtonBase* button) { return button->transform()->localScale().x; }
    // The global lock shared by both panels, unlike ButtonBase::IsLock, which the tests use for
    // the lock of the button's own panel.
    bool Locked() const { return ui->InputLocker().IsLock(); }

    TestPanel* panelA = nullptr;
    TestPanel* panelB = nullptr;
    ButtonBase* a = nullptr;
    ButtonBase* b = nullptr;
    int clicksA = 0;
    int clicksB = 0;
};

TEST_F(ButtonBaseTest, AClickGuardsEveryButtonForTheBounce) {
    Engine::LogCapture log;
    Tap(Centre(a));
    Frame();
    EXPECT_EQ(clicksA, 1) << "the handler runs in the frame of the click";
    EXPECT_TRUE(Locked());

    // B was not clicked before, so a dropped tap here shows that the guard is global and not kept
    // per button.
    Tap(Centre(b));
    Frame();
    EXPECT_EQ(clicksB, 0) << "a second click within 0.2 s is dropped";
    Frames(9);  // 11 frames since the click: 0.18 s
    EXPECT_TRUE(Locked());
    Tap(Centre(a));
    Frame();
    EXPECT_EQ(clicksA, 1);

    // Brings the count to 14 frames, about 0.23 s, past the 0.2 s of the lock. The tap dropped at
    // frame 12 must not have extended it.
    Frames(2);
    EXPECT_FALSE(Locked()) << "the bounce is over";
    EXPECT_NEAR(Scale(a), 1.0f, 1e-4f);
    Tap(Centre(b));
    Frame();
    EXPECT_EQ(clicksB, 1);
    Frames(14);
    EXPECT_FALSE(Locked());
    // Two full rounds of locking and unlocking, plus two dropped taps, must log no error.
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0);
}

TEST_F(ButtonBaseTest, SetOnClickReplacesTheHandler) {
    int first = 0, second = 0;
    a->SetOnClick([&] { ++first; });
    a->SetOnClick([&] { ++second; });
    Tap(Centre(a));
    Frame();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    // The handler from SetUp was replaced as well, so its counter stays at zero.
    EXPECT_EQ(clicksA, 0);
    // Null clears the handler. It also lets go of the references to this test's local counters
    // before they go out of scope.
    a->SetOnClick(nullptr);
    EXPECT_EQ(a->onClick().listenerCount(), 0u);
}

TEST_F(ButtonBaseTest, ALockedPanelIgnoresItsButtonsOnly) {
    auto* lock = panelA->GetComponent<Quillmoor::InputLockBehaviour>();
    ASSERT_NE(lock, nullptr);
    // Locks panel A alone through its own component; B belongs to the other panel and stays
    // usable.
    lock->Lock();
    EXPECT_TRUE(a->IsLock());
    EXPECT_FALSE(b->IsLock());
    Tap(Centre(a));
    Frame();
    EXPECT_EQ(clicksA, 0);
    EXPECT_FALSE(Locked()) << "an ignored click takes no global lock";
    Frames(13);
    // Compared exactly, unlike the scales elsewhere, because no tween may have touched the value
    // at all.
    EXPECT_EQ(Scale(a), 1.0f) << "not even the touch shrinks it";

    Tap(Centre(b));
    Frame();
    EXPECT_EQ(clicksB, 1);
}

TEST_F(ButtonBaseTest, DestroyingThePanelInTheClickReleasesTheLockThatFrame) {
    Engine::LogCapture log;
    // The Ref turns false once the button is destroyed. The raw pointers a and panelA dangle from
    // then on, so the rest of the test uses only B.
    Engine::Ref<ButtonBase> ref = a;
    // The handler destroys the very panel whose button is calling it.
    a->SetOnClick([this] { ui->DestroyPanel(panelA); });
    Tap(Centre(a));
    Frame();
    EXPECT_FALSE(ref);
    EXPECT_FALSE(Locked()) << "released when the button went, not 0.2 s later";
    Tap(Centre(b));
    Frame();
    EXPECT_EQ(clicksB, 1);
    // Waits past the moment when the first click's lock would have ended. If the destroyed
    // button's release were still pending, it would unlock a second time and log the message
    // checked below.
    Frames(14);
    EXPECT_FALSE(Locked());
    EXPECT_FALSE(log.Contains(Engine::LogLevel::Error, "Already Unlock!"));
}

TEST_F(ButtonBaseTest, PressSlideOffAndReleaseReturnsToFullSizeWithoutAClick) {
    int downs = 0, longTaps = 0;
    a->onPointerDown = [&] { ++downs; };
    a->SetOnLongTap([&] { ++longTaps; });
    const Vector2 p = Centre(a);
    // Down, Move and Up are queued one by one instead of through Tap, so the press can be held
    // across many frames.
    Engine::Input::QueuePointer({0, PointerPhase::Down, p});
    Frame();
    EXPECT_EQ(downs, 1);
    EXPECT_TRUE(a->isTouching());
    EXPECT_TRUE(a->isTapping());
    Frames(13);
    EXPECT_NEAR(Scale(a), ButtonBase::pushScale, 1e-4f);
    // A lower bound, since the frame that delivered the press may have counted as well.
    EXPECT_GE(longTaps, 13) << "told every frame while held";

    // 600 units away from the centre is far outside a button whose edge lies 100 units above and
    // below it.
    Engine::Input::QueuePointer({0, PointerPhase::Move, p + Vector2(0, -600)});
    Frame();
    EXPECT_FALSE(a->isTouching());
    // Taken after the slide, so the equality at the end shows that the calls stop once the pointer
    // has left, even before it is released.
    const int heldFor = longTaps;
    Engine::Input::QueuePointer({0, PointerPhase::Up, p + Vector2(0, -600)});
    Frames(14);
    EXPECT_NEAR(Scale(a), ButtonBase::defaultScale, 1e-4f);
    EXPECT_EQ(clicksA, 0);
    EXPECT_EQ(longTaps, heldFor);
    EXPECT_FALSE(Locked());
}

TEST_F(ButtonBaseTest, AShrunkButtonIsStillHitNearItsUnscaledEdge) {
    // Shrinks the button directly, without a press, so no click or lock is involved yet.
    a->ScaleTween(ButtonBase::pushScale, ButtonBase::pushScale, Engine::Ease::InOutQuad);
    Frames(13);
    ASSERT_NEAR(Scale(a), ButtonBase::pushScale, 1e-4f);
    ASSERT_NE(a->collision(), nullptr);
    EXPECT_EQ(a->collision()->gameObject()->name(), "Collision");
    // The child's scale cancels the button's own. The half width shrinks from 200 to 180, a factor
    // of 0.9, and 0.9 * 1/0.9 = 1, so the hit area keeps its full size.
    EXPECT_NEAR(a->collision()->localScale().x, 1.0f / ButtonBase::pushScale, 1e-4f);

    const Vector2 nearEdge = Centre(a) + Vector2(195, 95);  // the shrunk image ends at 180 x 90
    // The image itself no longer covers this point, so the click counted below can only have come
    // through the collision child.
    EXPECT_FALSE(a->GetComponent<Engine::UI::Image>()->ContainsScreenPoint(nearEdge));
    Tap(nearEdge);
    Frame();
    EXPECT_EQ(clicksA, 1);

    // Lets the first click's lock run out. Otherwise the miss below would be dropped by the lock
    // and prove nothing about the edge.
    Frames(14);
    a->ScaleTween(ButtonBase::pushScale, ButtonBase::pushScale, Engine::Ease::InOutQuad);
    Frames(13);
    // The unscaled half width is 200, so 210 is a miss.
    Tap(Centre(a) + Vector2(210, 0));  // outside the unscaled button
    Frame();
    EXPECT_EQ(clicksA, 1);
}

TEST_F(ButtonBaseTest, ANonInteractableButtonTurnsGreyAtOnce) {
    EXPECT_EQ(a->colors(), ButtonBase::defaultColorBlock) << "set at creation whatever the template had";
    const Engine::UI::Graphic* graphic = a->targetGraphic();
    ASSERT_NE(graphic, nullptr);
    a->SetInteractable(false);
    // Read before a frame has run: the colour must switch in the call itself, with no fade.
    EXPECT_EQ(graphic->canvasRenderer().GetColor(), Engine::Color(0.65f, 0.65f, 0.65f, 1.0f));
    Frame();
    EXPECT_EQ(graphic->canvasRenderer().GetColor(), Engine::Color(0.65f, 0.65f, 0.65f, 1.0f));
    a->SetInteractable(true);
    EXPECT_EQ(graphic->canvasRenderer().GetColor(), Engine::Color(1, 1, 1, 1));

    // The button stays interactable here; only its colour block changes.
    b->SetColors(ButtonBase::invalidColorBlock);
    Frame();
    EXPECT_EQ(b->targetGraphic()->canvasRenderer().GetColor(), Engine::Color(0.65f, 0.65f, 0.65f, 1.0f))
        << "the invalid block shows an interactable button grey";
}

TEST_F(ButtonBaseTest, AGraphicCastDrawsNothingAndBlocksWhatIsBehind) {
    auto* blocker = Engine::GameObject::Create("Blocker", {.rectTransform = true});
    blocker->transform()->SetParent(panelA->transform(), false);
    auto* rt = dynamic_cast<Engine::RectTransform*>(blocker->transform());
    // Anchors at opposite corners with no extra size stretch the blocker over the whole panel,
    // button included.
    rt->SetAnchorMin(Vector2(0, 0));
    rt->SetAnchorMax(Vector2(1, 1));
    rt->SetSizeDelta(Vector2(0, 0));
    auto* cast = blocker->AddComponent<Quillmoor::GraphicCast>();
    // Opaque red would be plainly visible if anything were drawn; the empty mesh checked below
    // shows that nothing is.
    cast->SetColor(Engine::Color(1, 0, 0, 1));
    cast->Rebuild();
    EXPECT_EQ(cast->mesh().currentVertCount(), 0);
    Frame();

    Tap(Centre(a));
    Frame();
    EXPECT_EQ(clicksA, 0);
    Tap(Centre(b));
    Frame();
    EXPECT_EQ(clicksB, 1) << "the other panel is not covered";
}

TEST_F(ButtonBaseTest, RaycastPaddingFollowsTheScale) {
    // A 400 x 200 button at 1.5 measures 600 x 300, which is 100 more on the left and right and 50
    // more at the top and bottom.
    a->UpdateRaycastPadding(1.5f);
    EXPECT_EQ(a->targetGraphic()->raycastPadding(), Engine::Vector4(100, 50, 100, 50));
}

// A button whose template names a click sound and a click effect.
class ClickFeedbackTest : public UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        // The silent mode is set before the sound manager exists, so no real sound comes out
        // during the test.
        Engine::AudioDevice::SetSilent(true);
        sound = Quillmoor::SoundManager::CreateObject(nullptr)->GetComponent<Quillmoor::SoundManager>();
        sound->Setup();
        sound->onPlay = [this](Quillmoor::AudioType type, const std::string& name) {
            // Keeps sound effects only, so other kinds of audio cannot disturb the list.
            if (type == Quillmoor::AudioType::Se) played.push_back(name);
        };
        Quillmoor::EffectManager::CreateObject(nullptr);
        panel = ui->CreatePanel<TestPanel>("Prefabs/UI/SoundButtonPanel", CanvasType::Main);
        ASSERT_NE(panel, nullptr);
        button = panel->transform()->Find("Button")->gameObject()->GetComponent<ButtonBase>();
        button->SetOnClick([this] { ++clicks; });
        Frame();
    }
    void TearDown() override {
        // The base cleans up while the device is still silent; the setting is put back last
        // because later tests share it.
        UIFixture::TearDown();
        Engine::AudioDevice::SetSilent(false);
    }

    Quillmoor::SoundManager* sound = nullptr;
    TestPanel* panel = nullptr;
    ButtonBase* button = nullptr;
    std::vector<std::string> played;
    int clicks = 0;
};

TEST_F(ClickFeedbackTest, AClickPlaysItsSoundAndAsksForItsEffectButALockedOneDoesNeither) {
    Engine::LogCapture log;
    Tap(Engine::UI::EventSystem::ScreenPointOf(button->myRectTransform()));
    Frame();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(played, (std::vector<std::string>{"SampleClick"}));
    // The effect does not exist, so the error about its path is the proof that the click asked for
    // it.
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "Prefabs/Effects/NoSuchEffect"))
        << "the effect is looked up under the effects folder";

    // Waits out the first click's global lock, so that the next tap is stopped by the panel lock
    // and by nothing else.
    Frames(14);
    panel->GetComponent<Quillmoor::InputLockBehaviour>()->Lock();
    // The first click has already logged an error, so the second is judged by whether this number
    // grows.
    const int errors = log.Count(Engine::LogLevel::Error);
    Tap(Engine::UI::EventSystem::ScreenPointOf(button->myRectTransform()));
    Frame();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(played.size(), 1u);
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), errors);
}

}  // namespace
