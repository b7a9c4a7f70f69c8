#pragma once
#include <cstdint>
#include <utility>

#include "engine/core/ObjectId.h"
#include "engine/tween/Ease.h"
#include "engine/tween/InplaceFunction.h"

namespace Engine {

class Object;

// A cheap value handle to a tween, sequence or delayed call in the tween pool.
//
// A handle whose tween was killed or has completed reads inactive at once
// (IsActive() and IsPlaying() false) and every call on it is a no-op; it never
// reaches the slot's next occupant. A default-constructed handle is empty and
// inactive. Settings return the handle so they chain:
//     Tweens::To(get, set, 1.0f, 0.3f).SetEase(Ease::InQuad).OnComplete([this] { Done(); });
//
// Timing, in short (Tweens.h has the rest):
//  - A tween made during frame N is first advanced in frame N+1's tween stage,
//    so under a fixed step a 0.2 s tween completes exactly 0.2 s of frames
//    after the frame that started it.
//  - The start value is read from the getter when the tween first runs, i.e.
//    at its first update after creation and delay, or when its sequence reaches it.
//  - A duration of 0 completes on the first update, callbacks included.
class Tween {
public:
    Tween() = default;

    // True from creation until the tween completes or is killed. Routines wait on it.
    bool IsActive() const;
    // Active and not paused (itself or, inside a sequence, its sequence).
    bool IsPlaying() const;
    // Reached its end but still held: a finished step of a running sequence, or
    // a tween inside its own OnComplete. Not an after-the-fact record.
    bool IsComplete() const;
    bool IsSequence() const;
    // Seconds played since the delay ended (all loops); 0 when inactive.
    float Elapsed() const;
    // One loop, delay excluded; a sequence's timeline length; 0 when inactive.
    float Duration() const;
    explicit operator bool() const { return IsActive(); }

    // Unset selects Tweens::defaultEase(). Sequences run their timeline linearly
    // and ignore it; their children keep their own eases.
    Tween& SetEase(Ease ease);
    // Seconds before the tween starts (negative, NaN or infinite: std::invalid_argument),
    // and loops (-1 forever, or 1 and more; each loop restarts from the start
    // value; anything else: std::invalid_argument). Both take effect only before
    // the tween first runs, and must be set before it joins a sequence
    // (std::logic_error inside one); a sequence cannot loop (std::logic_error).
    Tween& SetDelay(float seconds);
    Tween& SetLoops(int loops);
    // Real time instead of scaled time. In a sequence, the sequence's setting counts.
    Tween& SetUpdate(bool ignoreTimeScale);
    // Runs on while the game's clock is paused (Time::paused), on the frame's
    // real time: for the interface that the pause itself shows. In a
    // sequence, the sequence's setting counts.
    Tween& SetIgnorePause(bool ignorePause = true);
    // Killed silently, without any callback, once the object is gone (checked
    // before every step and every callback). A null object removes the link.
    Tween& SetLink(const Object* object);
    Tween& SetLink(ObjectId id);
    // The end value is added to the start value read when the tween starts
    // (composed with it, for rotations).
    Tween& SetRelative(bool relative = true);

    template <class F> Tween& OnStart(F&& f) { return SetCallback(0, InplaceFunction<void()>(std::forward<F>(f))); }
    // After every step, once the value has been written.
    template <class F> Tween& OnUpdate(F&& f) { return SetCallback(1, InplaceFunction<void()>(std::forward<F>(f))); }
    template <class F> Tween& OnComplete(F&& f) { return SetCallback(2, InplaceFunction<void()>(std::forward<F>(f))); }
    // When the tween goes away by Kill, Complete, its own completion or KillAll
    // (not for a dead link, nor for a step that goes with its whole sequence).
    template <class F> Tween& OnKill(F&& f) { return SetCallback(3, InplaceFunction<void()>(std::forward<F>(f))); }

    // Jumps to the end value (a sequence: every step in order, callbacks in
    // between), runs OnComplete when asked, and removes the tween. A step inside
    // a sequence is driven by its sequence: this is a no-op there.
    void Complete(bool withCallbacks = true);
    // Stops the tween where it stands, without OnComplete (complete = true is
    // Complete()). A step inside a sequence is taken out of it; the sequence goes on.
    void Kill(bool complete = false);
    Tween& Pause();
    Tween& Play();

    // Sequence building (std::logic_error on a tween that is not a sequence).
    // A child must be a fresh tween that has never run and is in no sequence;
    // adding anything to a sequence that has started running throws
    // std::logic_error. An inactive child is ignored. Children are stepped by
    // their sequence only, on its time (its SetUpdate and pause).
    Tween& Append(const Tween& child);
    // Starts together with the tween added last (at 0 if there is none yet).
    Tween& Join(const Tween& child);
    Tween& Insert(float time, const Tween& child);
    Tween& AppendInterval(float seconds);
    // Shifts everything already in the sequence later by `seconds`.
    Tween& PrependInterval(float seconds);
    template <class F> Tween& AppendCallback(F&& f) { return AppendCallbackFn(InplaceFunction<void()>(std::forward<F>(f))); }

    bool operator==(const Tween&) const = default;

private:
    friend class TweenManager;
    Tween(std::uint32_t index, std::uint32_t generation) : _index(index), _generation(generation) {}
    Tween& SetCallback(int which, InplaceFunction<void()> fn);
    Tween& AppendCallbackFn(InplaceFunction<void()> fn);

    std::uint32_t _index = 0;
    std::uint32_t _generation = 0;
};

}  // namespace Engine
