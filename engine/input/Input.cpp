/*
 * Collects input as it arrives and turns it into the state of one frame. Queued keys, pointers and
 * text wait until BeginFrame, which drops the previous frame's edges, applies each queue in
 * arrival order and leaves it empty. QueueErase and ReleaseHeldPointers edit what is still
 * waiting, so their effect shows only after the next BeginFrame.
 */
#include "engine/input/Input.h"

namespace Engine {

void Input::BeginFrame() {
    _down.fill(false);
    _up.fill(false);
    for (const KeyChange& k : _queuedKeys) {
        std::size_t i = Index(k.key);
        // Edges are judged against the state the previous change left. A press and release in one
        // batch set both _down and _up and end with _held false, while a repeated press of a held
        // key sets no new _down.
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
        // Ids outside 0 to 15 are not tracked here, though their events still reach
        // pointerEvents().
        if (e.pointerId >= 0 && static_cast<std::size_t>(e.pointerId) < _pointersDown.size()) {
            auto id = static_cast<std::size_t>(e.pointerId);
            if (e.phase == PointerPhase::Down) _pointersDown[id] = true;
            if (e.phase == PointerPhase::Up) _pointersDown[id] = false;
            _pointerPlaces[id] = e.position;
        }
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

    // Assigned, not swapped: the committed text is read for one frame only.
    _inputString.assign(_queuedText);
    _queuedText.clear();
    _erased = _queuedErase;
    _queuedErase = 0;
    // The flag tells an emptied composition, which must be applied, from a frame in which nothing
    // changed.
    if (_compositionQueued) {
        _compositionString.assign(_queuedComposition);
        _compositionQueued = false;
    }
}

void Input::QueueErase(int characters) {
    while (characters > 0 && !_queuedText.empty()) {
        // The last character, not its last byte.
        std::size_t last = _queuedText.size() - 1;
        while (last > 0 && (static_cast<unsigned char>(_queuedText[last]) & 0xC0) == 0x80) --last;
        // `last` now stands on the character's first byte, so erasing to the end removes it whole.
        _queuedText.erase(last);
        --characters;
    }
    // With two characters queued, erasing 3 removes both and carries 1 over to erasedCharacters().
    if (characters > 0) _queuedErase += characters;
}

void Input::ReleaseHeldPointers() {
    // As the pointers will stand once the queue is applied: one released in
    // the queue already is not released twice.
    std::array<bool, 16> down = _pointersDown;
    std::array<Vector2, 16> places = _pointerPlaces;
    for (const PointerEvent& e : _queuedPointers) {
        if (e.pointerId < 0 || static_cast<std::size_t>(e.pointerId) >= down.size()) continue;
        auto id = static_cast<std::size_t>(e.pointerId);
        if (e.phase == PointerPhase::Down) down[id] = true;
        if (e.phase == PointerPhase::Up) down[id] = false;
        places[id] = e.position;
    }
    // Appended behind the waiting events, so each release comes after the press it ends.
    for (std::size_t id = 0; id < down.size(); ++id)
        if (down[id]) _queuedPointers.push_back({static_cast<int>(id), PointerPhase::Up, places[id]});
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
    _pointersDown.fill(false);
    _textInputActive = false;
    _inputString.clear();
    _queuedText.clear();
    _compositionString.clear();
    _queuedComposition.clear();
    _compositionQueued = false;
    _erased = _queuedErase = 0;
    _textInputRect = Rect{};
    _textInputText.clear();
}

}  // namespace Engine
