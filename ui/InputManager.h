#pragma once
#include "core/SingletonBehaviour.h"
#include "ui/Locker.h"

namespace Quillmoor {

// Screen-wide touch handling outside buttons: turns the primary pointer button
// into a held signal and a one-frame short-tap signal. While its own locker is
// locked it ignores input and keeps its state.
class InputManager : public SingletonBehaviour<InputManager> {
    ENGINE_COMPONENT(InputManager, BehaviourBase)
public:
    // A press that lasts longer than this is a hold, not a tap.
    static constexpr float kTapHoldSeconds = 0.2f;

    // Whether the primary button went down this frame, unless the manager is
    // locked or the press belongs to the interface (the event system has a
    // selected object). The argument does not change the button tested.
    bool GetMouseButtonDown(int num) const;

    float TapHoldTimer() const { return tapHoldTimer; }
    bool IsShortTap() const { return isShortTap; }
    bool IsTapHold() const { return isTapHold; }
    Quillmoor::Locker& Locker() { return locker; }
    const Quillmoor::Locker& Locker() const { return locker; }

protected:
    void Awake() override;
    void Update() override;
    // The short tap is cleared after every component's updates, so it is seen
    // for exactly the frame in which the button came up.
    void AfterUpdates() override { isShortTap = false; }

private:
    float tapHoldTimer = 0;
    bool isButtonDown = false;
    bool isShortTap = false;
    bool isTapHold = false;
    Quillmoor::Locker locker;
};

}  // namespace Quillmoor
