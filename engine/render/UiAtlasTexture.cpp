/*
 * Mirrors one page of a glyph atlas in a GL texture, sending as little as it can. GetNativeTexture
 * makes a new name when the device epoch changes, then uploads the whole page if the copy is not
 * complete, or else just the rectangle the atlas reports as dirty. After either upload it clears
 * the atlas's dirty mark for that page. The atlas is held by plain pointer and must outlive this
 * object's use.
 */
#include "engine/render/UiAtlasTexture.h"

#include "engine/render/GlApi.h"

#include "engine/render/GraphicsDevice.h"
#include "engine/text/GlyphAtlas.h"

namespace Engine {

UiAtlasTexture::UiAtlasTexture(GlyphAtlas& atlas, int page) : _atlas(&atlas), _page(page) {
    _width = atlas.pageSize();
    _height = atlas.pageSize();
    _wrapMode = TextureWrapMode::Clamp;
    _filterMode = FilterMode::Bilinear;
    _name = "GlyphAtlasPage";
}

UiAtlasTexture::~UiAtlasTexture() {
    // Names of a context that is gone are not ours to delete.
    if (_texture && GraphicsDevice::available() && _epoch == GraphicsDevice::epoch()) glDeleteTextures(1, &_texture);
}

unsigned int UiAtlasTexture::GetNativeTexture() {
    if (!GraphicsDevice::available()) return 0;
    if (_epoch != GraphicsDevice::epoch()) {
        _texture = 0;
        glGenTextures(1, &_texture);
        _epoch = GraphicsDevice::epoch();
        _complete = false;
        _samplerDirty = true;
    }
    // A changed generation makes the next upload a full one, since the dirty rectangle alone is no
    // longer trusted to cover the difference.
    if (_generation != _atlas->generation()) {
        _generation = _atlas->generation();
        _complete = false;
    }
    const int size = _atlas->pageSize();
    const bool exists = _page < _atlas->pageCount();
    glBindTexture(GL_TEXTURE_2D, _texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (!exists) {
        // The page went with a cleared atlas: nothing refers to it until it is made again.
    } else if (!_complete) {
#ifdef __EMSCRIPTEN__
        // WebGL has no texture swizzle, so the coverage is expanded on the CPU into two-channel
        // texels.
        const auto texels = CoverageTexels(_atlas->pagePixels(_page), size, 0, 0, size, size);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE_ALPHA, size, size, 0, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE,
                     texels.data());
#else
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, size, size, 0, GL_RED, GL_UNSIGNED_BYTE, _atlas->pagePixels(_page));
        // Sampling returns 1 for red, green and blue and the stored red value as alpha. The
        // swizzle is part of the texture's state, so partial uploads need not set it.
        const GLint swizzle[] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
        glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
#endif
        _atlas->ClearDirty(_page);
        _complete = true;
        _uploadedTexels += static_cast<std::uint64_t>(size) * static_cast<std::uint64_t>(size);
    } else {
        const AtlasRect d = _atlas->dirtyRect(_page);
        if (!d.empty()) {
#ifdef __EMSCRIPTEN__
            const auto texels = CoverageTexels(_atlas->pagePixels(_page), size, d.x, d.y, d.width, d.height);
            glTexSubImage2D(GL_TEXTURE_2D, 0, d.x, d.y, d.width, d.height, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE,
                            texels.data());
#else
            // The source pointer is the page's start, so GL is told the full row length and where
            // to begin: in a page 512 wide, a rectangle at (10, 20) starts at texel 20 * 512 + 10
            // = 10250.
            glPixelStorei(GL_UNPACK_ROW_LENGTH, size);
            glPixelStorei(GL_UNPACK_SKIP_PIXELS, d.x);
            glPixelStorei(GL_UNPACK_SKIP_ROWS, d.y);
            glTexSubImage2D(GL_TEXTURE_2D, 0, d.x, d.y, d.width, d.height, GL_RED, GL_UNSIGNED_BYTE,
                            _atlas->pagePixels(_page));
            // Unpack settings belong to the context, not the texture; left in place they would
            // skew the next upload of tightly packed rows.
            glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
            glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
            glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
#endif
            _atlas->ClearDirty(_page);
            _uploadedTexels += static_cast<std::uint64_t>(d.width) * static_cast<std::uint64_t>(d.height);
        }
    }
    ApplySampler(_texture, false);
    return _texture;
}

}  // namespace Engine
