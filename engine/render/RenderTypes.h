#pragma once

namespace Engine {

// Registers the renderer's component types (Camera, Light, MeshFilter,
// MeshRenderer, ParticleSystem, Volume) under their class names, so object
// templates can carry them, and its asset loaders with the resource store.
// Call once at start-up with the engine's other registrations; calling again
// does nothing.
void RegisterRenderTypes();

}  // namespace Engine
