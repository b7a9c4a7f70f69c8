#pragma once

namespace Quillmoor {

// Registers the framework's camera components so that templates may carry them.
void RegisterCameraTypes();

}  // namespace Quillmoor
