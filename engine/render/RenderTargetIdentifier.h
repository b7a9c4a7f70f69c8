#pragma once
#include <memory>

#include "engine/render/RenderTexture.h"

namespace Engine {

// Names a render target inside command buffers: a render texture, a
// temporary target by property id (CommandBuffer::GetTemporaryRT), or the
// target of the camera being drawn.
struct RenderTargetIdentifier {
    enum class Kind { CameraTarget, Texture, Temporary };
    Kind kind = Kind::CameraTarget;
    std::shared_ptr<RenderTexture> texture;
    int nameId = -1;

    RenderTargetIdentifier() = default;
    RenderTargetIdentifier(std::shared_ptr<RenderTexture> t) : kind(Kind::Texture), texture(std::move(t)) {}
    RenderTargetIdentifier(int temporaryId) : kind(Kind::Temporary), nameId(temporaryId) {}
    static RenderTargetIdentifier CameraTarget() { return {}; }

    friend bool operator==(const RenderTargetIdentifier& a, const RenderTargetIdentifier& b) {
        return a.kind == b.kind && a.texture == b.texture && a.nameId == b.nameId;
    }
};

}  // namespace Engine
