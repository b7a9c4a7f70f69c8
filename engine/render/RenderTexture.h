#pragma once
#include <memory>
#include <vector>

#include "engine/math/Color32.h"
#include "engine/render/Texture.h"

namespace Engine {

// An off-screen target: an RGBA8 colour texture and, when asked for, a depth
// texture (24 bits) that shaders can sample. Cameras draw into it and
// materials sample it like any texture. Headless it keeps its size and
// settings and has no pixels.
class RenderTexture final : public Texture, public std::enable_shared_from_this<RenderTexture> {
public:
    // Throws std::invalid_argument for a non-positive size; depthBits is 0
    // (no depth buffer) or 16, 24 or 32 (all made as 24-bit).
    static std::shared_ptr<RenderTexture> Create(int width, int height, int depthBits = 24);

    // A texture from the pool: an idle one of the same size, depth and filter
    // if there is one, else a new one. Give it back with ReleaseTemporary.
    static std::shared_ptr<RenderTexture> GetTemporary(int width, int height, int depthBits = 0,
                                                       FilterMode filter = FilterMode::Bilinear);
    static void ReleaseTemporary(const std::shared_ptr<RenderTexture>& texture);
    // Drops pooled textures idle for more than `frames` frames (the renderer
    // calls this every frame).
    static void ReleaseUnusedTemporaries(int frames = 30);
    static int temporaryCount();

    ~RenderTexture() override;

    int depth() const { return _depthBits; }
    // Allocates the GPU side now (it is made on first use otherwise).
    bool Create();
    void Release();
    bool IsCreated() const;

    unsigned int GetNativeTexture() override;
    unsigned int GetNativeDepthTexture();
    // The depth buffer as a texture materials can sample (depth 0..1 in red);
    // null for a target without depth.
    std::shared_ptr<Texture> depthTexture();
    // Renderer side: the framebuffer to draw into, made if needed; 0 headless.
    unsigned int framebuffer();

    // Reads the colour back, bottom row first (empty without a context).
    std::vector<Color32> ReadPixels();
    Color32 ReadPixel(int x, int y);

private:
    RenderTexture() = default;
    bool EnsureGpu();
    void ReleaseGpu();

    int _depthBits = 0;
    unsigned int _fbo = 0, _color = 0, _depth = 0;
    std::uint64_t _epoch = 0;
    std::shared_ptr<Texture> _depthView;
};

using RenderTexturePtr = std::shared_ptr<RenderTexture>;

}  // namespace Engine
