#pragma once

namespace Engine::UI {

// Registers the interface's component types under their class names, so
// object templates can carry canvases, images, buttons and the rest. Call once
// at start-up, with the engine's own registration; calling again does nothing.
void RegisterUITypes();

}  // namespace Engine::UI
