/*
 * Registers EffectController with the engine's type registry, then has AssetBundleManifest
 * register its loader.
 */
#include "assets/AssetTypes.h"

#include "assets/AssetBundleManifest.h"
#include "assets/EffectController.h"
#include "engine/reflect/TypeRegistry.h"

namespace Quillmoor {

void RegisterAssetTypes() {
    Engine::TypeRegistry::Register<EffectController>();
    AssetBundleManifest::RegisterLoader();
}

}  // namespace Quillmoor
