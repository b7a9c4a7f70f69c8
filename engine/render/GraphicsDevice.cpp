/*
 * Tracks the current GL context with a flag and an epoch that rises with each context created.
 */
#include "engine/render/GraphicsDevice.h"

#include "engine/render/GlApi.h"

#include "engine/render/Renderer.h"

namespace Engine {

void GraphicsDevice::OnContextCreated() {
    _available = true;
    ++_epoch;
}

void GraphicsDevice::OnContextDestroying() {
    if (!_available) return;
    // Must run before the flag drops: code such as Mesh::ReleaseGpu deletes GL names only while it
    // is set.
    Renderer::ReleaseDeviceResources();
    _available = false;
}

void GraphicsDevice::Finish() {
    if (_available) glFinish();
}

const char* GraphicsDevice::description() {
    if (!_available) return "";
    const auto* text = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    return text ? text : "";
}

}  // namespace Engine
