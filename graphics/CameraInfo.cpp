/*
 * Takes a snapshot of a camera's local pose and lens values. The copy does not follow the camera
 * afterwards, so a move can keep it as its fixed start.
 */
#include "graphics/CameraInfo.h"

#include <stdexcept>

#include "graphics/CameraBase.h"

namespace Quillmoor {

CameraInfo::CameraInfo(const CameraBase* target) {
    if (!target || !target->myCamera()) throw std::invalid_argument("CameraInfo: target has no camera");
    const Engine::Transform* t = target->transform();
    const Engine::Camera* c = target->myCamera();
    localPos = t->localPosition();
    localRot = t->localRotation();
    fov = c->fieldOfView();
    near = c->nearClipPlane();
    far = c->farClipPlane();
}

}  // namespace Quillmoor
