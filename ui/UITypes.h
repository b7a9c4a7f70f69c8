#pragma once

namespace Quillmoor {

// Registers every framework interface component that templates may carry,
// the input, lock, text and safe-area components included.
void RegisterUITypes();

}  // namespace Quillmoor
