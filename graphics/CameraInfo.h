#pragma once
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace Quillmoor {

class CameraBase;

// One camera set-up: local pose, field of view and clipping planes.
class CameraInfo {
public:
    // The target's current set-up; a null target is an invalid argument.
    explicit CameraInfo(const CameraBase* target);

    Engine::Vector3 localPos;
    Engine::Quaternion localRot;
    float fov = 0.0f;
    float near = 0.0f;
    float far = 0.0f;
};

}  // namespace Quillmoor
