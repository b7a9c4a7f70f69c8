#pragma once

namespace Engine {

class RenderTexture;

// A component on a camera's object that works on the camera's picture after
// the camera has drawn: it gets a copy of the picture as `source` and draws
// the result into `destination` (the camera's own target). Effects run in
// component order, for enabled behaviours only.
class ImageEffect {
public:
    virtual ~ImageEffect() = default;
    virtual void OnRenderImage(RenderTexture& source, RenderTexture& destination) = 0;
};

}  // namespace Engine
