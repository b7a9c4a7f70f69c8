#pragma once
#include <vector>

#include "graphics/MathUtility.h"

namespace Quillmoor::Math {

// The same helpers as Utility under the older name, kept for callers that use it.
class Util {
public:
    Util() = delete;

    static float Frac(float value);
    static std::vector<Engine::Vector3> GetVector3List(const std::vector<Vector2Int>& vectors, float z);
    static void Parabolloid(float gravity, Engine::Vector3 startPosition, Engine::Vector3 goalPosition, float height,
                            Engine::Vector3& velocity, float& time);
    static Engine::Vector3 GetBezier(Engine::Vector3 p0, Engine::Vector3 p1, Engine::Vector3 p2, Engine::Vector3 p3,
                                     float t);
};

}  // namespace Quillmoor::Math
