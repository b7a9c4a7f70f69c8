#pragma once
#include <memory>

#include "core/SingletonBehaviour.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/render/RenderTexture.h"
#include "graphics/Vector2Int.h"

namespace Quillmoor {

// Sets the display up once at start-up: 60 frames a second, the scene drawn at
// half the screen's width and height, the framework's post-processing in the
// renderer, and two render textures offered to the game's materials and cameras.
class GraphicsManager : public SingletonBehaviour<GraphicsManager> {
    ENGINE_COMPONENT(GraphicsManager, BehaviourBase)
public:
    static constexpr int TargetFrameRate = 60;

    // The window keeps its size: the scene buffer is scaled to half of it, which
    // is absolute, so calling this again leaves the resolution as it is.
    void Setup();

    // A texture of that size and depth-buffer bits, cleared to transparent
    // black in colour and depth; the target bound before is bound again.
    static std::shared_ptr<Engine::RenderTexture> CreateRenderTexture(int width, int height, int depth);

    // Screen size in pixels before Setup.
    const Vector2Int& OriginalScreeenSize() const { return _originalScreeenSize; }
    // Size the scene is drawn at.
    const Vector2Int& resolution() const { return _resolution; }
    // Full width, half height, with depth (empty before Setup).
    const std::shared_ptr<Engine::RenderTexture>& displayBuffer() const { return _displayBuffer; }
    // The scene's size, without depth (empty before Setup).
    const std::shared_ptr<Engine::RenderTexture>& CopieDepthBuffer() const { return _copieDepthBuffer; }

private:
    Vector2Int _originalScreeenSize;
    Vector2Int _resolution;
    std::shared_ptr<Engine::RenderTexture> _displayBuffer;
    std::shared_ptr<Engine::RenderTexture> _copieDepthBuffer;
};

}  // namespace Quillmoor
