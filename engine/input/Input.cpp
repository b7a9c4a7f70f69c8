#include "engine/input/Input.h"

namespace Engine {

void Input::BeginFrame() {
    _down.fill(false);
    _up.fill(false);
    for (const KeyChange& k : _queuedKeys) {
        std::size_t i = Index(k.key);
        if (k.held && !_held[i]) _down[i] = true;
        if (!k.held && _held[i]) _up[i] = true;
        _held[i] = k.held;
    }
    _frameKeys.clear();
    _frameKeys.swap(_queuedKeys);

    _pointerDown = _pointerUp = false;
    _frameEvents.clear();
    // Swap rather than copy: both vectors keep their capacity, so steady frames do not allocate.
    _frameEvents.swap(_queuedPointers);
    for (const PointerEvent& e : _frameEvents) {
        if (e.pointerId != 0) continue;
        _pointerPosition = e.position;
        if (e.phase == PointerPhase::Down) {
            _pointerDown = true;
            _pointerHeld = true;
        } else if (e.phase == PointerPhase::Up) {
            _pointerUp = true;
            _pointerHeld = false;
        }
    }
}

void Input::Reset() {
    _held.fill(false);
    _down.fill(false);
    _up.fill(false);
    _pointerHeld = _pointerDown = _pointerUp = false;
    _pointerPosition = Vector2{};
    _queuedPointers.clear();
    _frameEvents.clear();
    _queuedKeys.clear();
    _frameKeys.clear();
}

}  // namespace Engine
