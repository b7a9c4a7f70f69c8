#pragma once
#include <new>
#include <type_traits>
#include <utility>

#include "engine/tween/TweenManager.h"

namespace Engine {

// How tweened values blend. Floats and types with a static LerpUnclamped
// (vectors, colours) blend linearly; types with a static SlerpUnclamped
// (rotations) blend spherically. Unclamped, because back and elastic eases
// overshoot. A relative end value is added to the start, or composed with it
// for types without +.
template <class T>
struct TweenValue {
    static T Interpolate(const T& a, const T& b, float t) {
        if constexpr (std::is_floating_point_v<T>)
            return a + (b - a) * t;
        else if constexpr (requires { T::SlerpUnclamped(a, b, t); })
            return T::SlerpUnclamped(a, b, t);
        else if constexpr (requires { T::LerpUnclamped(a, b, t); })
            return T::LerpUnclamped(a, b, t);
        else
            static_assert(sizeof(T) == 0, "no blending known for this tween value type");
    }
    static T Relative(const T& start, const T& by) {
        if constexpr (requires { start + by; })
            return start + by;
        else
            return start * by;
    }
};

// Stands in for the getter of a tween that is given its start value.
struct NoGetter {};

// Payload of a tween between two values of T: reads the start through the
// getter when the tween starts and writes each step through the setter.
template <class T, class G, class S>
struct ValueTween {
    T start;
    T end;
    [[no_unique_address]] G getter;
    S setter;

    ValueTween(T startValue, T endValue, G g, S s)
        : start(std::move(startValue)), end(std::move(endValue)), getter(std::move(g)), setter(std::move(s)) {}

    static void Ops(void* payload, TweenOp op, float t) {
        auto* self = static_cast<ValueTween*>(payload);
        if (op == TweenOp::Apply) [[likely]] {
            // The ends are written as given, not as blended, so a completed
            // tween holds its end value exactly.
            if (t == 1.0f)
                self->setter(self->end);
            else if (t == 0.0f)
                self->setter(self->start);
            else
                self->setter(TweenValue<T>::Interpolate(self->start, self->end, t));
            return;
        }
        switch (op) {
            case TweenOp::Start:
            case TweenOp::StartRelative:
                if constexpr (!std::is_same_v<G, NoGetter>) self->start = self->getter();
                if (op == TweenOp::StartRelative) self->end = TweenValue<T>::Relative(self->start, self->end);
                break;
            case TweenOp::Apply:
                break;
            case TweenOp::Destroy:
                self->~ValueTween();
                break;
        }
    }
};

}  // namespace Engine
