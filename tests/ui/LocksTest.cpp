/*
 * Tests the two lock counters and the input manager that sorts a press into a short tap or a hold.
 * Locker stops at zero and logs an error, while InputLockBehaviour lets its count go negative, so
 * the two react differently to an extra Unlock. The manager's tests queue pointer events, step the
 * world at 1/60 s and compare the signals with what a probe component recorded in each frame.
 * Events are only queued by Press and Release, so a frame has to follow before they show.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "EngineFixture.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/Screen.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "ui/InputLockBehaviour.h"
#include "ui/InputManager.h"
#include "ui/Locker.h"

using namespace Quillmoor;
using Engine::GameObject;
using Engine::Input;
using Engine::PointerPhase;
using Engine::Vector2;
using Engine::World;

namespace {

TEST(LockerTest, CountsHoldersAndNeverGoesBelowZero) {
    Engine::LogCapture log;
    Locker locker;
    // An Unlock too many is logged and leaves the count at zero, so the single Lock below is
    // enough to lock again.
    locker.Unlock();
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "Already Unlock!"));
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 1);
    EXPECT_TRUE(locker.IsUnlock());

    locker.Lock();
    EXPECT_TRUE(locker.IsLock());
    locker.Lock();
    // The count goes 1, 2, 1, 0, and only the last Unlock frees the lock.
    locker.Unlock();
    EXPECT_TRUE(locker.IsLock());
    locker.Unlock();
    EXPECT_TRUE(locker.IsUnlock());
    EXPECT_FALSE(locker.IsLock());
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 1);
}

// The count runs -1, 0, 1 and reads as locked only above zero, so the first Lock merely makes up
// for the early Unlock. Having no fixture, the test resets the world itself before and after.
TEST(InputLockBehaviourTest, ACountBelowZeroReadsUnlockedUntilPaidBack) {
    World::Reset();
    auto* lock = GameObject::Create("panel")->AddComponent<InputLockBehaviour>();
    lock->Unlock();
    EXPECT_FALSE(lock->IsLock());
    lock->Lock();
    EXPECT_FALSE(lock->IsLock());
    lock->Lock();
    EXPECT_TRUE(lock->IsLock());
    World::Reset();
}

TEST(InputLockBehaviourTest, TemplatesCanNameItAndSetItsCount) {
    RegisterInputTypes();
    const Engine::TypeInfo* info = Engine::TypeRegistry::Find("InputLockBehaviour");
    ASSERT_NE(info, nullptr);
    // Templates refer to the field by this text, so renaming the registered field would break
    // them.
    EXPECT_NE(info->FindField("_lockCount"), nullptr);
    EXPECT_NE(Engine::TypeRegistry::Find("InputManager"), nullptr);
}

// Reads the manager's signals after every update of the frame and before the
// short tap is cleared, as a game component would.
class Probe : public Engine::Behaviour {
public:
    // One entry for each frame the probe has seen, so an index is a frame number counted from
    // zero.
    std::vector<bool> shortTaps, holds;

protected:
    void LateUpdate() override {
        auto* m = InputManager::instance();
        shortTaps.push_back(m->IsShortTap());
        holds.push_back(m->IsTapHold());
    }
};

class InputManagerTest : public TestSupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Engine::Screen::SetResolution(1080, 1920);
        // The manager must exist before the probe, which uses the instance in every frame without
        // a null check.
        InputManager::CreateObject(nullptr);
        manager = InputManager::instance();
        probe = GameObject::Create("probe")->AddComponent<Probe>();
    }

    static void Frame() { World::Get().Step(1.0f / 60.0f); }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    static void Press(Vector2 p = Vector2(100, 100)) { Input::QueuePointer({0, PointerPhase::Down, p}); }
    static void Release(Vector2 p = Vector2(100, 100)) { Input::QueuePointer({0, PointerPhase::Up, p}); }
    static int Count(const std::vector<bool>& v) { return static_cast<int>(std::count(v.begin(), v.end(), true)); }

    InputManager* manager = nullptr;
    Probe* probe = nullptr;
};

TEST_F(InputManagerTest, AShortPressRaisesTheTapInTheReleaseFrameOnly) {
    Press();
    Frames(8);
    Release();
    Frame();  // 0.15 s after the press
    Frames(2);
    // Eight frames fill indices 0 to 7, the release is seen in the ninth at index 8, and two more
    // make eleven.
    std::vector<bool> expected(11, false);
    expected[8] = true;
    EXPECT_EQ(probe->shortTaps, expected);
    EXPECT_EQ(Count(probe->holds), 0);
    EXPECT_EQ(manager->TapHoldTimer(), 0);
    EXPECT_FALSE(manager->IsShortTap());
}

// The hold must be off at 0.1 s and on at 0.25 s, so the threshold lies between them; changing it
// beyond either end breaks this test. After a hold, the release must not count as a tap.
TEST_F(InputManagerTest, ALongPressHoldsAfterTheThresholdAndRaisesNoTap) {
    Press();
    Frames(6);  // 0.1 s
    EXPECT_FALSE(manager->IsTapHold());
    Frames(9);  // 0.25 s
    EXPECT_TRUE(manager->IsTapHold());
    Frames(3);
    Release();
    Frame();
    EXPECT_FALSE(manager->IsTapHold());
    EXPECT_EQ(Count(probe->shortTaps), 0);
    EXPECT_EQ(manager->TapHoldTimer(), 0);
}

TEST_F(InputManagerTest, WhileLockedInputIsIgnoredAndTheStateKept) {
    Press();
    Frames(3);
    // Three frames' worth of time. The 30 locked frames would carry it far past the threshold if
    // the timer kept running, and the release during the lock doesn't reset it either.
    float held = manager->TapHoldTimer();
    manager->Locker().Lock();
    Frames(30);
    Release();
    Frame();
    EXPECT_EQ(manager->TapHoldTimer(), held);
    EXPECT_FALSE(manager->IsTapHold());
    EXPECT_EQ(Count(probe->shortTaps), 0);

    Press();
    // Takes in the queued press without stepping the world, so the same press can be queried first
    // locked and then unlocked.
    Input::BeginFrame();
    EXPECT_FALSE(manager->GetMouseButtonDown(0));
    manager->Locker().Unlock();
    EXPECT_TRUE(manager->GetMouseButtonDown(0));
    EXPECT_TRUE(manager->GetMouseButtonDown(1)) << "the argument does not change the button";
}

TEST_F(InputManagerTest, APressThatTheInterfaceTookIsNotSeen) {
    auto* canvasObject = GameObject::Create("Canvas", {.rectTransform = true});
    canvasObject->AddComponent<Engine::UI::Canvas>();
    canvasObject->AddComponent<Engine::UI::GraphicRaycaster>();
    auto* events = GameObject::Create("EventSystem")->AddComponent<Engine::UI::EventSystem>();
    auto* buttonObject = GameObject::Create("Button", {.rectTransform = true});
    buttonObject->transform()->SetParent(canvasObject->transform(), false);
    auto* rect = dynamic_cast<Engine::RectTransform*>(buttonObject->transform());
    rect->SetSizeDelta(Vector2(400, 200));
    buttonObject->AddComponent<Engine::UI::Image>();
    buttonObject->AddComponent<Engine::UI::Button>();
    // Gives the canvas a frame to lay out the button before its screen point is asked for.
    Frame();
    Vector2 onButton = Engine::UI::EventSystem::ScreenPointOf(rect);

    Press(onButton);
    Frame();
    // Proves that the press did hit the button; without this, the missing tap below could just
    // mean a wrong position.
    ASSERT_EQ(events->currentSelectedGameObject(), buttonObject);
    Release(onButton);
    Frame();
    EXPECT_EQ(Count(probe->shortTaps), 0);

    // A press on empty screen clears the selection and is the manager's again.
    Press(Vector2(10, 10));
    Frame();
    ASSERT_EQ(events->currentSelectedGameObject(), nullptr);
    Release(Vector2(10, 10));
    Frame();
    // The count covers the whole test, so exactly one also shows that the button's press added
    // none later.
    EXPECT_EQ(Count(probe->shortTaps), 1);
}

}  // namespace
