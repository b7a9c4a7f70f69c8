#pragma once
#include <string>

#include "engine/render/RenderPassQueue.h"
#include "engine/render/RenderingData.h"

namespace Engine {

// A plug-in of the renderer: once added (Renderer::AddRendererFeature) it is
// asked for passes for every camera drawn, every frame.
class RendererFeature {
public:
    virtual ~RendererFeature() = default;
    const std::string& name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    bool isActive() const { return _active; }
    void SetActive(bool on) { _active = on; }

    // When the renderer takes the feature.
    virtual void Create() {}
    // For every camera being drawn: enqueue this camera's passes.
    virtual void AddRenderPasses(RenderPassQueue& queue, const RenderingData& data) = 0;
    // When the renderer lets the feature go.
    virtual void Dispose() {}

private:
    std::string _name;
    bool _active = true;
};

}  // namespace Engine
