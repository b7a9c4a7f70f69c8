#pragma once
#include <vector>

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/reflect/FieldList.h"
#include "graphics/Vector2Int.h"

namespace Quillmoor::Math {

using Quillmoor::Vector2Int;

// Small geometric helpers: ballistic arcs, Bézier points, triangle areas.
class Utility {
public:
    Utility() = delete;

    // value - floor(value): in [0, 1) for finite input, so Frac(-0.25) is 0.75.
    static float Frac(float value);
    // Grid points lifted into 3D at depth z, in the same order.
    static std::vector<Engine::Vector3> GetVector3List(const std::vector<Vector2Int>& vectors, float z);
    // Launch velocity and flight time of a projectile that rises from
    // startPosition to the world height `height` and lands on goalPosition.
    // Needs height at or above both ends, a non-zero gravity and a goal not
    // straight above or below the start; otherwise the results are not numbers.
    static void Parabolloid(float gravity, Engine::Vector3 startPosition, Engine::Vector3 goalPosition, float height,
                            Engine::Vector3& velocity, float& time);
    // Cubic Bézier point; t is not clamped.
    static Engine::Vector3 GetBezier(Engine::Vector3 p0, Engine::Vector3 p1, Engine::Vector3 p2, Engine::Vector3 p3,
                                     float t);
    // Triangle area by Heron's formula; exactly 0 for a (near-)degenerate one.
    static float GetArea(Engine::Vector2 A, Engine::Vector2 B, Engine::Vector2 C);
};

}  // namespace Quillmoor::Math
