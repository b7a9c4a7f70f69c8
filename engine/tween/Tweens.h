#pragma once
#include <concepts>
#include <cstddef>
#include <functional>
#include <type_traits>
#include <utility>

#include "engine/math/Vector3.h"
#include "engine/tween/Ease.h"
#include "engine/tween/ShakeTween.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/ValueTween.h"

namespace Engine {

// Creating and advancing tweens. Every tween lives in one pool and is advanced
// by Update, which the frame loop calls once per frame in its tween stage.
//
// Frame timing. In the frame loop (the clock advanced by Time::BeginFrame,
// then the per-frame updates, then Update in the tween stage), a tween made
// during frame N, before or after the tween stage or inside a tween callback,
// is first advanced in frame N+1's tween stage, with that frame's time. So with
// a fixed step a 0.2 s tween started in frame N completes in the frame whose
// clock is exactly 0.2 s later (frame N+12 at 60 Hz), and frame N still shows
// the value the caller set. Called without the clock advancing (tests, tools),
// each Update counts as a frame: tweens made before it are advanced by it,
// those made inside its callbacks by the next one. Within an Update, top-level
// tweens advance in the order they were made.
//
// Start values. A getter tween reads its start value when it first runs: at its
// first update after creation and delay, or when its sequence reaches it, so a
// step of a sequence starts from where the previous step left the target. A
// tween of duration 0 completes on its first update, with its callbacks.
//
// Overflow. Time left over when a step of a sequence ends inside a frame goes
// to the next step: a 0.1 s move followed by a 0.1 s move, advanced by one
// 0.15 s frame, has the second move at its midpoint.
//
// Safety. Callbacks may create, kill or complete any tween, including their
// own, during Update: a slot is reused only after the outermost step has
// returned, and a step stops at once when its tween is gone. Callbacks and
// setters are stored inline (a callback's captures up to 48 bytes, a tween's
// getter, setter and values together up to 96; larger ones do not compile), so
// once the pool is warm (as many slots and sequence entries as at the busiest
// moment so far) starting a tween allocates nothing.
//
// Values are anything with a blending rule (TweenValue): float, Vector2,
// Vector3, Vector4, Color (linear) and Quaternion (spherical, shortest arc).
class Tweens {
public:
    // OutQuad unless changed. Tweens take the default when they are made.
    static Ease defaultEase() { return TweenManager::Get().defaultEase(); }
    static void SetDefaultEase(Ease ease) { TweenManager::Get().SetDefaultEase(ease); }

    // Tweens what `getter` reads to `endValue` over `duration` seconds, writing
    // through `setter` every step. The value type is the getter's result.
    //     Tweens::To([t] { return t->localScale(); }, [t](Vector3 v) { t->SetLocalScale(v); }, Vector3::one(), 0.25f)
    // A negative, NaN or infinite duration throws std::invalid_argument.
    template <class G, class S, class T = std::decay_t<std::invoke_result_t<G&>>>
        requires std::invocable<S&, const T&>
    static Tween To(G getter, S setter, std::type_identity_t<T> endValue, float duration) {
        return TweenManager::Get().Create<ValueTween<T, G, S>>(TweenManager::Kind::Value, duration, T{},
                                                               std::move(endValue), std::move(getter),
                                                               std::move(setter));
    }

    // A virtual tween: from `startValue` to `endValue`, given to `setter` every step.
    template <class S>
        requires std::invocable<S&, float>
    static Tween To(S setter, float startValue, float endValue, float duration) {
        return TweenManager::Get().Create<ValueTween<float, NoGetter, S>>(
            TweenManager::Kind::Value, duration, startValue, endValue, NoGetter{}, std::move(setter));
    }

    // A rotation tween to Euler angles (degrees), along the shortest arc from the
    // start rotation; the getter yields a rotation type with a static Euler(Vector3).
    template <class G, class S, class Q = std::decay_t<std::invoke_result_t<G&>>>
        requires std::invocable<S&, const Q&>
    static Tween ToEuler(G getter, S setter, Vector3 endEuler, float duration) {
        return To(std::move(getter), std::move(setter), Q::Euler(endEuler), duration);
    }

    // Tweens only the alpha of a colour (anything with a float member `a`),
    // keeping whatever colour the target has at each step.
    template <class G, class S>
    static Tween ToAlpha(G getter, S setter, float alpha, float duration) {
        return To([getter]() mutable { return static_cast<float>(getter().a); },
                  [getter, setter](float a) mutable {
                      auto c = getter();
                      c.a = a;
                      setter(c);
                  },
                  alpha, duration);
    }

    // Shakes a Vector2 or Vector3 around the value the getter gives when the
    // shake starts (ShakePattern has the exact path). The tween's ease runs
    // across the whole shake; it ends exactly at the rest value.
    template <class G, class S, class V = std::decay_t<std::invoke_result_t<G&>>>
        requires std::invocable<S&, const V&>
    static Tween Shake(G getter, S setter, float duration, std::type_identity_t<V> strength, int vibrato,
                       float randomness, bool snapping, bool fadeOut) {
        using Payload = ShakeTween<V, G, S>;
        float s[3] = {strength.x, strength.y, 0.0f};
        if constexpr (Payload::kAxes == 3) s[2] = strength.z;
        ShakePattern pattern(s, Payload::kAxes, duration, vibrato, randomness, fadeOut);
        return TweenManager::Get().Create<Payload>(TweenManager::Kind::Value, duration, pattern, snapping,
                                                   std::move(getter), std::move(setter));
    }

    // Calls `callback` once `seconds` of scaled time (real time with
    // ignoreTimeScale) have passed, counted like any tween from its first update.
    template <class F>
    static Tween DelayedCall(float seconds, F&& callback, bool ignoreTimeScale = false) {
        Tween t = TweenManager::Get().CreateBare(TweenManager::Kind::Empty, seconds);
        t.SetUpdate(ignoreTimeScale);
        t.OnComplete(std::forward<F>(callback));
        return t;
    }

    // An empty sequence; fill it before the next Update (see Tween::Append).
    // An empty sequence completes on its first update.
    static Tween Sequence() { return TweenManager::Get().CreateBare(TweenManager::Kind::Sequence, 0.0f); }

    // Advances every tween once. Not re-entrant (std::logic_error from a callback).
    static void Update(float deltaTime, float unscaledDeltaTime) {
        TweenManager::Get().Update(deltaTime, unscaledDeltaTime);
    }
    // With the frame clock's times.
    static void Update();

    // Kills every tween (or completes it, with callbacks). OnKill runs.
    static void KillAll(bool complete = false) { TweenManager::Get().KillAll(complete); }
    // Live tweens, counting sequences and each of their steps.
    static std::size_t Count() { return TweenManager::Get().liveCount(); }
    // Drops every tween without any callback and restores the defaults; for
    // tests and world resets. std::logic_error from inside a tween callback.
    static void Clear() { TweenManager::Get().Clear(); }
};

}  // namespace Engine
