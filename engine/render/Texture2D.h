#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Color32.h"
#include "engine/render/Texture.h"

namespace Engine {

// An RGBA8 picture kept on the CPU (row 0 at the bottom) and uploaded on first
// use after a change. PNG and the other formats stb_image reads load from files.
// Loaded while no graphics device is there (a headless run, the simulation-only
// program), a picture keeps its file's bytes and reads only its size; it is
// decoded when its pixels or its GPU texture are first asked for, which in
// such a run may be never.
class Texture2D final : public Texture {
public:
    // Throws std::invalid_argument for a non-positive size.
    static std::shared_ptr<Texture2D> Create(int width, int height, Color32 fill = Color32(255, 255, 255, 255));
    // On failure logs an error naming the file and returns nullptr.
    static std::shared_ptr<Texture2D> LoadFromFile(const std::string& path);
    // Decodes an encoded image held in memory; `path` names it in messages.
    static std::shared_ptr<Texture2D> LoadFromMemory(const void* data, std::size_t size, std::string_view path);

    // Shared 4 x 4 textures for unset samplers.
    static const std::shared_ptr<Texture2D>& whiteTexture();
    static const std::shared_ptr<Texture2D>& blackTexture();

    ~Texture2D() override;

    Color32 GetPixel32(int x, int y) const;
    Color GetPixel(int x, int y) const { return Color(GetPixel32(x, y)); }
    // Out-of-range coordinates are ignored, as a paint outside the picture would be.
    void SetPixel(int x, int y, Color c);
    const std::vector<Color32>& GetPixels32() const {
        Decode();
        return _pixels;
    }
    // Throws std::invalid_argument unless there is one pixel per texel.
    void SetPixels32(std::vector<Color32> pixels);
    // Builds mipmaps at the next upload (for minified, tiled textures).
    void SetMipmaps(bool on);
    // Changes made by SetPixel reach the GPU at the next upload; Apply() is
    // kept for code that marks the end of its edits.
    void Apply() {
        _dirty = true;
        ++_contentVersion;
    }

    unsigned int GetNativeTexture() override;

private:
    Texture2D() = default;
    void ReleaseGpu();
    // Decodes the kept file bytes, if any (white on a file that fails then).
    void Decode() const;

    mutable std::vector<Color32> _pixels;
    mutable std::vector<unsigned char> _encoded;  // until decoded
    bool _dirty = true;
    bool _mipmaps = false;
    unsigned int _texture = 0;
    std::uint64_t _epoch = 0;
};

using Texture2DPtr = std::shared_ptr<Texture2D>;

}  // namespace Engine
