#pragma once
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"
#include "engine/ui/BaseEventData.h"
#include "engine/ui/RaycastResult.h"

namespace Engine::UI {

// The state of one pointer (a touch or the mouse) as the event system tracks
// it from press to release, handed to every pointer handler.
class PointerEventData : public BaseEventData {
public:
    enum class InputButton { Left = 0, Right = 1, Middle = 2 };

    using BaseEventData::BaseEventData;

    int pointerId() const { return _pointerId; }
    void SetPointerId(int id) { _pointerId = id; }
    InputButton button() const { return _button; }
    void SetButton(InputButton b) { _button = b; }

    // Screen pixels, lower-left origin.
    Vector2 position() const { return _position; }
    void SetPosition(Vector2 p) { _position = p; }
    // Movement since the previous event of this pointer.
    Vector2 delta() const { return _delta; }
    void SetDelta(Vector2 d) { _delta = d; }
    // Where the current press started.
    Vector2 pressPosition() const { return _pressPosition; }
    void SetPressPosition(Vector2 p) { _pressPosition = p; }
    bool IsPointerMoving() const { return _delta.sqrMagnitude() > 0.0f; }

    // The object the pointer is over (that received enter), or null.
    GameObject* pointerEnter() const { return _pointerEnter.get(); }
    void SetPointerEnter(GameObject* o) { _pointerEnter = o; }
    // The object that received the press (a down or click handler), or null.
    GameObject* pointerPress() const { return _pointerPress.get(); }
    void SetPointerPress(GameObject* o) { _pointerPress = o; }
    // The object hit at the press, whether or not it handles it.
    GameObject* rawPointerPress() const { return _rawPointerPress.get(); }
    void SetRawPointerPress(GameObject* o) { _rawPointerPress = o; }
    // The object that receives drag events for this press, or null.
    GameObject* pointerDrag() const { return _pointerDrag.get(); }
    void SetPointerDrag(GameObject* o) { _pointerDrag = o; }

    const RaycastResult& pointerCurrentRaycast() const { return _currentRaycast; }
    void SetPointerCurrentRaycast(const RaycastResult& r) { _currentRaycast = r; }
    const RaycastResult& pointerPressRaycast() const { return _pressRaycast; }
    void SetPointerPressRaycast(const RaycastResult& r) { _pressRaycast = r; }

    // Whether a release now would still be a click (false once a drag took over).
    bool eligibleForClick() const { return _eligibleForClick; }
    void SetEligibleForClick(bool on) { _eligibleForClick = on; }
    bool dragging() const { return _dragging; }
    void SetDragging(bool on) { _dragging = on; }
    // Handlers of a potential drag may turn this off to have drags start at once.
    bool useDragThreshold() const { return _useDragThreshold; }
    void SetUseDragThreshold(bool on) { _useDragThreshold = on; }
    // Whether the pointer is down (between its press and its release).
    bool pressed() const { return _pressed; }
    void SetPressed(bool on) { _pressed = on; }

    // Objects that received enter and not yet exit, innermost first.
    std::vector<Ref<GameObject>>& hovered() { return _hovered; }
    const std::vector<Ref<GameObject>>& hovered() const { return _hovered; }

private:
    int _pointerId = 0;
    InputButton _button = InputButton::Left;
    Vector2 _position, _delta, _pressPosition;
    Ref<GameObject> _pointerEnter, _pointerPress, _rawPointerPress, _pointerDrag;
    RaycastResult _currentRaycast, _pressRaycast;
    bool _eligibleForClick = false;
    bool _dragging = false;
    bool _useDragThreshold = true;
    bool _pressed = false;
    std::vector<Ref<GameObject>> _hovered;
};

}  // namespace Engine::UI
