/*
 * Enters the camera components in the engine's type registry, the base class and the manager as
 * well as the focus camera.
 */
#include "graphics/CameraTypes.h"

#include "engine/reflect/TypeRegistry.h"
#include "graphics/CameraBase.h"
#include "graphics/CameraManager.h"
#include "graphics/FocusCamera.h"

namespace Quillmoor {

void RegisterCameraTypes() {
    Engine::TypeRegistry::Register<CameraBase>();
    Engine::TypeRegistry::Register<FocusCamera>();
    Engine::TypeRegistry::Register<CameraManager>();
}

}  // namespace Quillmoor
