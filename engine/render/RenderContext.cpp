/*
 * Replays recorded command buffers for one camera, keeping three things between commands and
 * buffers: the current target, the temporaries by id, and the globals that point at temporaries.
 * Clears and draws go to the current target, so a SetRenderTarget or Blit must come before them.
 * When nothing can be drawn, this bookkeeping still runs and only the drawing calls are skipped.
 */
#include "engine/render/RenderContext.h"

#include <algorithm>

#include "engine/render/GraphicsDevice.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"

namespace Engine {

RenderContext::~RenderContext() {
    // Temporaries a pass forgot to release go back to the pool with the camera.
    for (auto& [id, rt] : _temporaries) RenderTexture::ReleaseTemporary(rt);
    // Clears only the names still tied to a temporary; globals set to other textures or plain
    // values outlive the context.
    for (auto& [name, id] : _globalTemporaries) Shader::ClearGlobal(name);
}

std::shared_ptr<RenderTexture> RenderContext::Resolve(const RenderTargetIdentifier& id) const {
    switch (id.kind) {
        case RenderTargetIdentifier::Kind::CameraTarget: return _data.cameraColorTarget.texture;
        case RenderTargetIdentifier::Kind::Texture: return id.texture;
        case RenderTargetIdentifier::Kind::Temporary: {
            auto it = _temporaries.find(id.nameId);
            // An id never requested, or already released, resolves to null.
            return it == _temporaries.end() ? nullptr : it->second;
        }
    }
    return nullptr;
}

void RenderContext::ExecuteCommandBuffer(const CommandBuffer& buffer) {
    // A frame that is not drawn (see Renderer::drawing) records and skips too.
    const bool gl = GraphicsDevice::available() && Renderer::drawing();
    for (const CommandBuffer::Command& c : buffer.commands()) {
        switch (c.type) {
            case CommandBuffer::Type::SetRenderTarget:
                // Updated even without drawing. A target that resolves to null makes later clears
                // and mesh draws do nothing.
                _current = Resolve(c.target);
                if (gl) Renderer::BindTarget(_current.get());
                break;
            case CommandBuffer::Type::ClearRenderTarget:
                if (gl && _current) Renderer::ClearTarget(c.clearDepth, c.clearColor, c.color);
                break;
            case CommandBuffer::Type::Blit: {
                auto source = Resolve(c.source);
                auto dest = Resolve(c.target);
                if (gl) Renderer::BlitTo(source.get(), dest.get(), c.material.get());
                // The destination stays current, so a DrawMesh straight after a Blit lands in it.
                _current = dest;
                break;
            }
            case CommandBuffer::Type::GetTemporaryRT: {
                // A negative size means the camera's: -1 on a camera 1280 wide gives 1280, with a
                // floor of 1. Zero is passed on as it is, and RenderTexture::Create throws on it.
                int w = c.width < 0 ? std::max(1, _data.width) : c.width;
                int h = c.height < 0 ? std::max(1, _data.height) : c.height;
                // Asking again for an id in use returns the old texture first; otherwise the map
                // would lose it and the pool would count it as in use for good. The pool may hand
                // the same texture straight back if the settings match.
                if (auto it = _temporaries.find(c.nameId); it != _temporaries.end())
                    RenderTexture::ReleaseTemporary(it->second);
                _temporaries[c.nameId] = RenderTexture::GetTemporary(w, h, c.depthBits, c.filter);
                break;
            }
            case CommandBuffer::Type::ReleaseTemporaryRT: {
                auto it = _temporaries.find(c.nameId);
                if (it == _temporaries.end()) break;
                // A global left pointing at a released temporary would show
                // whatever the pool's next user draws into it.
                for (auto g = _globalTemporaries.begin(); g != _globalTemporaries.end();) {
                    // Several names can point at one temporary, so the whole map is searched.
                    // erase returns the next iterator, which keeps the loop valid.
                    if (g->second == c.nameId) {
                        Shader::ClearGlobal(g->first);
                        g = _globalTemporaries.erase(g);
                    } else {
                        ++g;
                    }
                }
                RenderTexture::ReleaseTemporary(it->second);
                _temporaries.erase(it);
                break;
            }
            case CommandBuffer::Type::SetGlobal:
                // The old link goes first. Otherwise a name since set to something else would be
                // cleared when its former temporary is released.
                _globalTemporaries.erase(c.name);
                if (c.valueIsTarget) {
                    Shader::SetGlobalTexture(c.name, Resolve(c.target));
                    if (c.target.kind == RenderTargetIdentifier::Kind::Temporary) _globalTemporaries[c.name] = c.target.nameId;
                } else {
                    Shader::SetGlobal(c.name, c.value);
                }
                break;
            case CommandBuffer::Type::DrawMesh:
                if (gl && _current && c.mesh) Renderer::DrawMesh(*c.mesh, c.subMesh, c.matrix, c.material.get());
                break;
            case CommandBuffer::Type::BeginSample:
            case CommandBuffer::Type::EndSample:
                break;
        }
    }
    // Counts buffers, not commands, including those walked without drawing.
    ++_executed;
}

}  // namespace Engine
