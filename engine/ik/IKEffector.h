#pragma once
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace Engine {

// Where one part of a character should go, and how strongly: at weight 0 the
// animated pose is left untouched, at 1 the part reaches its target.
struct IKEffector {
    Ref<Transform> target;
    float positionWeight = 0.0f;
    float rotationWeight = 0.0f;
};

}  // namespace Engine
