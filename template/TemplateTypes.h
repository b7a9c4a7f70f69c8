#pragma once

namespace Quillmoor {

// Registers the mini-game template's scene controller and states.
void RegisterTemplateTypes();

}  // namespace Quillmoor
