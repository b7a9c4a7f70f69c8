#pragma once

namespace Quillmoor {

// Registers the framework's light and small effect components (light
// flashes, the image effect, the trigger relay) so that templates may carry them.
void RegisterLightEffectTypes();

}  // namespace Quillmoor
