/*
 * Fixes the frame rate, halves the render scale, allocates two textures sized from the screen and
 * makes sure the renderer has the post-processing feature. Screen sizes are read when Setup runs,
 * so a later change reaches the stored sizes and textures only through another Setup call, which
 * replaces both textures.
 */
#include "graphics/GraphicsManager.h"

#include <algorithm>

#include "engine/platform/Application.h"
#include "engine/platform/Screen.h"
#include "engine/render/Renderer.h"
#include "graphics/MainRendererFeature.h"

namespace Quillmoor {

using Engine::RenderTexture;
using Engine::Screen;

namespace {

// The renderer keeps its features for the run, as a pipeline asset would.
void InstallPostProcessing() {
    const auto& features = Engine::Renderer::rendererFeatures();
    const bool present = std::any_of(features.begin(), features.end(), [](const auto& f) {
        return dynamic_cast<Rendering::MainRendererFeature*>(f.get()) != nullptr;
    });
    // The check by type keeps a repeated Setup from adding a second pass.
    if (!present) Engine::Renderer::AddRendererFeature(std::make_shared<Rendering::MainRendererFeature>());
}

}  // namespace

void GraphicsManager::Setup() {
    Engine::Application::SetTargetFrameRate(TargetFrameRate);
    _originalScreeenSize = {Screen::width(), Screen::height()};
    // Integer division rounds down: a height of 1081 gives 540.
    _resolution = {Screen::width() / 2, Screen::height() / 2};
    Engine::Renderer::SetRenderScale(0.5f);

    _displayBuffer = RenderTexture::Create(Screen::width(), Screen::height() / 2, 24);
    _displayBuffer->SetName("DisplayBuffer");
    _displayBuffer->Create();

    _copieDepthBuffer = RenderTexture::Create(Screen::width() / 2, Screen::height() / 2, 0);
    _copieDepthBuffer->SetName("CopiedDepthTexture");

    InstallPostProcessing();
}

std::shared_ptr<RenderTexture> GraphicsManager::CreateRenderTexture(int width, int height, int depth) {
    auto texture = RenderTexture::Create(width, height, depth);
    // A new texture holds undefined pixels until cleared.
    Engine::Renderer::ClearTexture(texture.get(), Engine::Color::clear());
    return texture;
}

}  // namespace Quillmoor
