#include "ui/InputManager.h"

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"

namespace Quillmoor {

void InputManager::Awake() {
    BehaviourBase::Awake();
    SetReceivesAfterUpdates(true);
}

bool InputManager::GetMouseButtonDown(int /*num*/) const {
    if (locker.IsLock()) return false;
    auto* events = Engine::UI::EventSystem::current();
    if (events && events->currentSelectedGameObject()) return false;
    return Engine::Input::GetMouseButtonDown(0);
}

void InputManager::Update() {
    if (locker.IsLock()) return;
    if (isButtonDown) {
        tapHoldTimer += Engine::Time::deltaTime();
        if (tapHoldTimer > kTapHoldSeconds) isTapHold = true;
    }
    if (GetMouseButtonDown(0)) {
        isButtonDown = true;
        return;
    }
    // A release whose press was never seen (it went to the interface, or came
    // before the manager existed) is not a tap.
    if (isButtonDown && Engine::Input::GetMouseButtonUp(0)) {
        isTapHold = false;
        isButtonDown = false;
        if (tapHoldTimer <= kTapHoldSeconds) isShortTap = true;
        tapHoldTimer = 0;
    }
}

}  // namespace Quillmoor
