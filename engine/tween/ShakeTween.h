#pragma once
#include <cmath>
#include <utility>

#include "engine/tween/ShakePattern.h"
#include "engine/tween/TweenManager.h"

namespace Engine {

// Payload of a shake of a 2- or 3-component vector (Vector2, Vector3) around
// the value the getter gives when the shake starts; see ShakePattern for the
// path. Snapping rounds the moving axes of every written value to whole units;
// the last write is the rest value itself, exactly.
template <class V, class G, class S>
struct ShakeTween {
    static constexpr int kAxes = requires(V v) { v.z; } ? 3 : 2;

    V rest{};
    ShakePattern pattern;
    bool snapping;
    G getter;
    S setter;

    ShakeTween(ShakePattern p, bool snap, G g, S s)
        : pattern(p), snapping(snap), getter(std::move(g)), setter(std::move(s)) {}

    static float& Component(V& v, int i) {
        if constexpr (kAxes == 3) {
            if (i == 2) return v.z;
        }
        return i == 0 ? v.x : v.y;
    }

    static void Ops(void* payload, TweenOp op, float t) {
        auto* self = static_cast<ShakeTween*>(payload);
        switch (op) {
            case TweenOp::Start:
            case TweenOp::StartRelative:
                self->rest = self->getter();
                self->pattern.Begin();
                break;
            case TweenOp::Apply: {
                if (t >= 1.0f) {
                    self->setter(self->rest);
                    break;
                }
                float offset[3];
                self->pattern.OffsetAt(t, offset);
                V v = self->rest;
                for (int i = 0; i < kAxes; ++i) {
                    if (!self->pattern.moves(i)) continue;
                    float& c = Component(v, i);
                    c += offset[i];
                    if (self->snapping) c = std::round(c);
                }
                self->setter(v);
                break;
            }
            case TweenOp::Destroy:
                self->~ShakeTween();
                break;
        }
    }
};

}  // namespace Engine
