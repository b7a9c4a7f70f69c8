/*
 * Enters the water surface and the gradient mesh renderer in the engine's type registry with one
 * call.
 */
#include "graphics/EffectMeshTypes.h"

#include "engine/reflect/TypeRegistry.h"
#include "graphics/GradientMeshRenderer.h"
#include "graphics/WaterSurface.h"

namespace Quillmoor {

void RegisterEffectMeshTypes() {
    Engine::TypeRegistry::Register<Rendering::WaterSurface>();
    Engine::TypeRegistry::Register<Rendering::GradientMeshRenderer>();
}

}  // namespace Quillmoor
