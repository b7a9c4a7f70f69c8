#pragma once
#include "engine/render/RenderTargetIdentifier.h"

namespace Engine {

class Camera;

// What passes know about the camera being drawn.
struct RenderingData {
    Camera* camera = nullptr;
    // The texture the camera draws into (the scaled scene buffer for cameras
    // that draw to the screen).
    RenderTargetIdentifier cameraColorTarget;
    int width = 0, height = 0;
    bool postProcessingEnabled = false;
};

}  // namespace Engine
