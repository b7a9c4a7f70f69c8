#pragma once

namespace Quillmoor {

// Registers the framework's mesh effect components (water surface, gradient
// mesh) so that templates may carry them.
void RegisterEffectMeshTypes();

}  // namespace Quillmoor
