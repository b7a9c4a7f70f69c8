#pragma once
#include <cstdint>

#include "engine/render/Texture.h"

namespace Engine {

class GlyphAtlas;

// One page of a glyph atlas as a texture: 8-bit coverage kept in the red
// channel and read back by shaders as (1, 1, 1, coverage), so the default
// interface shader tints it by the vertex colour unchanged. After the first
// upload only the page's dirty rectangle is sent again.
class UiAtlasTexture final : public Texture {
public:
    UiAtlasTexture(GlyphAtlas& atlas, int page);
    ~UiAtlasTexture() override;

    int page() const { return _page; }
    unsigned int GetNativeTexture() override;

    // Texels sent to the GPU so far (whole pages and dirty rectangles).
    std::uint64_t uploadedTexels() const { return _uploadedTexels; }

private:
    GlyphAtlas* _atlas;
    int _page;
    unsigned int _texture = 0;
    std::uint64_t _epoch = 0;
    std::uint64_t _generation = 0;
    bool _complete = false;  // the GPU copy holds the whole page
    std::uint64_t _uploadedTexels = 0;
};

}  // namespace Engine
