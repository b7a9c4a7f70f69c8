#include "graphics/EffectMeshTypes.h"

#include "engine/reflect/TypeRegistry.h"
#include "graphics/WaterSurface.h"

namespace Quillmoor {

void RegisterEffectMeshTypes() { Engine::TypeRegistry::Register<Rendering::WaterSurface>(); }

}  // namespace Quillmoor
