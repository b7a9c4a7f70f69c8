/*
 * Enters three component types in the engine's type registry, which has to happen before a
 * template carrying one of them is read.
 */
#include "graphics/LightEffectTypes.h"

#include "engine/reflect/TypeRegistry.h"
#include "graphics/CollisionListener.h"
#include "graphics/LightBase.h"
#include "graphics/TvNoise.h"

namespace Quillmoor {

void RegisterLightEffectTypes() {
    Engine::TypeRegistry::Register<LightBase>();
    Engine::TypeRegistry::Register<TvNoise>();
    Engine::TypeRegistry::Register<CollisionListener>();
}

}  // namespace Quillmoor
