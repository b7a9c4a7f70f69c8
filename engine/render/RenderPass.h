#pragma once
#include <string>

#include "engine/render/RenderingData.h"

namespace Engine {

class RenderContext;

// Points in a camera's drawing where passes run, in order.
enum class RenderPassEvent {
    BeforeRendering = 0,
    BeforeRenderingOpaques = 250,
    AfterRenderingOpaques = 300,
    BeforeRenderingTransparents = 450,
    AfterRenderingTransparents = 500,
    BeforeRenderingPostProcessing = 550,
    AfterRenderingPostProcessing = 600,
    AfterRendering = 1000,
};

// Extra textures a pass reads; the renderer makes them (from what the camera
// has drawn so far) before the pass runs and offers them as the globals
// _CameraDepthTexture (depth 0..1 in red) and _CameraNormalsTexture (view-space
// normals of opaque objects as n * 0.5 + 0.5; 0 where nothing was drawn).
enum class RenderPassInput { None = 0, Depth = 1, Normal = 2, Color = 4 };
inline RenderPassInput operator|(RenderPassInput a, RenderPassInput b) {
    return static_cast<RenderPassInput>(static_cast<int>(a) | static_cast<int>(b));
}
inline bool HasInput(RenderPassInput set, RenderPassInput flag) {
    return (static_cast<int>(set) & static_cast<int>(flag)) != 0;
}

// Work that a renderer feature inserts into a camera's drawing.
class RenderPass {
public:
    explicit RenderPass(RenderPassEvent evt = RenderPassEvent::BeforeRenderingPostProcessing) : _event(evt) {}
    virtual ~RenderPass() = default;

    RenderPassEvent renderPassEvent() const { return _event; }
    void SetRenderPassEvent(RenderPassEvent evt) { _event = evt; }
    void ConfigureInput(RenderPassInput input) { _input = input; }
    RenderPassInput input() const { return _input; }

    virtual void Execute(RenderContext& context, const RenderingData& data) = 0;

private:
    RenderPassEvent _event;
    RenderPassInput _input = RenderPassInput::None;
};

}  // namespace Engine
