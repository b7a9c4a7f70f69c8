#pragma once

namespace Quillmoor {

// Registers every framework interface component that templates may carry,
// the input and lock components included.
void RegisterUITypes();

}  // namespace Quillmoor
