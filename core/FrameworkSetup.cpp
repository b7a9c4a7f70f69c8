/*
 * Gathers the registration of component types into one call: the engine's types first, then the
 * UI, asset, camera, effect mesh, light effect and system service groups.
 */
#include "core/FrameworkSetup.h"

#include "assets/AssetTypes.h"
#include "engine/platform/EngineSetup.h"
#include "graphics/CameraTypes.h"
#include "graphics/EffectMeshTypes.h"
#include "graphics/LightEffectTypes.h"
#include "services/SlackSender.h"
#include "ui/UITypes.h"

namespace Quillmoor {

void FrameworkSetup::RegisterAll() {
    Engine::EngineSetup::RegisterAll();
    RegisterUITypes();
    RegisterAssetTypes();
    RegisterCameraTypes();
    RegisterEffectMeshTypes();
    RegisterLightEffectTypes();
    RegisterSystemServiceTypes();
}

}  // namespace Quillmoor
