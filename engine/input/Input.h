#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/KeyCode.h"
#include "engine/input/PointerEvent.h"
#include "engine/math/Rect.h"

namespace Engine {

// Input state of the current frame. Platforms, tests and replays queue events
// at any time; the Input stage of the next frame applies them, so an event is
// seen in the frame it arrives in and in no other (no frame of added latency).
class Input {
public:
    static bool GetKey(KeyCode key) { return _held[Index(key)]; }
    static bool GetKeyDown(KeyCode key) { return _down[Index(key)]; }
    static bool GetKeyUp(KeyCode key) { return _up[Index(key)]; }

    // The primary pointer (mouse button 0 or first touch).
    static bool GetMouseButton(int button) { return button == 0 && _pointerHeld; }
    static bool GetMouseButtonDown(int button) { return button == 0 && _pointerDown; }
    static bool GetMouseButtonUp(int button) { return button == 0 && _pointerUp; }
    static Vector2 mousePosition() { return _pointerPosition; }

    // Pointer events applied this frame, in arrival order (the interface's event system reads them).
    static const std::vector<PointerEvent>& pointerEvents() { return _frameEvents; }
    struct KeyChange {
        KeyCode key;
        bool held;
    };
    // Key changes applied this frame, in arrival order (the run recorder keeps them).
    static const std::vector<KeyChange>& keyChanges() { return _frameKeys; }

    static void QueuePointer(const PointerEvent& e) { _queuedPointers.push_back(e); }
    static void QueueKey(KeyCode key, bool held) { _queuedKeys.push_back({key, held}); }
    // Moves the events queued so far (and not yet applied) into `pointers` and
    // `keys`, which are cleared first: the queue is left empty, and the vectors
    // trade storage, so a steady frame allocates nothing. A watch screen keeps the
    // viewer's own input away from the game it shows this way.
    static void TakeQueued(std::vector<PointerEvent>& pointers, std::vector<KeyChange>& keys) {
        pointers.clear();
        keys.clear();
        pointers.swap(_queuedPointers);
        keys.swap(_queuedKeys);
    }

    // Releases every pointer that is down, as a phone does when a touch is
    // cancelled (the program lost the focus with a finger on the screen).
    static void ReleaseHeldPointers();

    // Text input, for name fields. While a field wants text the backend runs
    // the platform's text input (the on-screen keyboard on a phone, the input
    // method's composition window); typed text then arrives as UTF-8.
    static bool textInputActive() { return _textInputActive; }
    static void SetTextInputActive(bool active) { _textInputActive = active; }
    // Text committed this frame (UTF-8, possibly several characters at once:
    // an input method commits whole words).
    static const std::string& inputString() { return _inputString; }
    // What the input method is composing now, not yet committed; empty when
    // nothing is being composed. Kept across frames until it changes.
    static const std::string& compositionString() { return _compositionString; }
    // Committing text ends the composition.
    static void QueueText(std::string_view utf8) {
        _queuedText.append(utf8);
        _queuedComposition.clear();
        _compositionQueued = true;
    }
    static void QueueComposition(std::string_view utf8) {
        _queuedComposition.assign(utf8);
        _compositionQueued = true;
    }
    // Characters the text input took back this frame, before inputString()
    // is added: a phone keyboard's delete key, or the last letters of a word
    // its keyboard replaced. Native keyboards send the Backspace key instead.
    static int erasedCharacters() { return _erased; }
    // Erasing after text queued for the same frame takes that text back first.
    static void QueueErase(int characters);

    // Where the field that takes the text is, in screen pixels (lower-left
    // origin), and what it holds now: the input method shows its candidates
    // beside it, and the browser lays its own text field over it with a copy
    // of the text, so that a phone keyboard has something to delete and to
    // compose after. Set by the field while it wants text.
    static const Rect& textInputRect() { return _textInputRect; }
    static void SetTextInputRect(const Rect& rect) { _textInputRect = rect; }
    static const std::string& textInputText() { return _textInputText; }
    static void SetTextInputText(std::string_view utf8) { _textInputText.assign(utf8); }

    // Applies the queued events; the world calls it at the start of the Input stage.
    static void BeginFrame();
    static void Reset();

private:
    static std::size_t Index(KeyCode key) { return static_cast<std::size_t>(key); }
    static constexpr std::size_t kKeys = static_cast<std::size_t>(KeyCode::Count);
    static inline std::array<bool, kKeys> _held{}, _down{}, _up{};
    static inline bool _pointerHeld = false, _pointerDown = false, _pointerUp = false;
    static inline Vector2 _pointerPosition{};
    static inline std::vector<PointerEvent> _queuedPointers, _frameEvents;
    static inline std::vector<KeyChange> _queuedKeys, _frameKeys;
    static inline std::array<bool, 16> _pointersDown{};  // by pointer id, for ReleaseHeldPointers
    static inline std::array<Vector2, 16> _pointerPlaces{};
    static inline bool _textInputActive = false;
    static inline std::string _inputString, _queuedText;
    static inline std::string _compositionString, _queuedComposition;
    static inline bool _compositionQueued = false;
    static inline int _erased = 0, _queuedErase = 0;
    static inline Rect _textInputRect{};
    static inline std::string _textInputText;
};

}  // namespace Engine
