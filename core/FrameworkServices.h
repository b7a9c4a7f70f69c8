#pragma once

namespace Engine {
class Camera;
}

namespace Quillmoor {

class UIManager;

// What every scene controller of the framework does first at creation, in
// this order: asset manager, save data (set up), sound manager (set up), the
// UI manager the scene holds (set up, not made), pool and effect managers,
// graphics manager (set up). The services are scene-root singletons that
// live for the run.
class FrameworkServices {
public:
    // The scene's UI manager, or none (logged, naming `owner`).
    static UIManager* Start(const char* owner);
    // Makes the UI manager's background and interface cameras overlays and
    // appends them, in that order, to `camera`'s stack: the 3D picture, then
    // the background layer, then the interface.
    static void StackInterfaceCameras(UIManager* ui, Engine::Camera* camera, const char* owner);
};

}  // namespace Quillmoor
