#pragma once

namespace Quillmoor {

// Registers the asset and pooling components that templates may carry, and the
// bundle manifest's loader. Calling it again does nothing new.
void RegisterAssetTypes();

}  // namespace Quillmoor
