/*
 * Keeps a texture's filter and wrap settings on the CPU and sends them to GL only after a change.
 * The setters record the new value, mark the sampler dirty and raise the content version;
 * ApplySampler later turns the settings into GL parameters and clears the mark.
 */
#include "engine/render/Texture.h"

#include "engine/render/GlApi.h"

namespace Engine {

void Texture::SetFilterMode(FilterMode mode) {
    if (mode == _filterMode) return;
    _filterMode = mode;
    _samplerDirty = true;
    ++_contentVersion;
}

void Texture::SetWrapMode(TextureWrapMode mode) {
    if (mode == _wrapMode) return;
    _wrapMode = mode;
    _samplerDirty = true;
    ++_contentVersion;
}

void Texture::ApplySampler(unsigned int texture, bool hasMips) {
    // With texture 0 the dirty mark stays set, so the settings wait for a real texture.
    if (!_samplerDirty || texture == 0) return;
    GLint minFilter = GL_NEAREST, magFilter = GL_NEAREST;
    switch (_filterMode) {
        case FilterMode::Point: break;
        case FilterMode::Bilinear:
            // A mipmap filter on a texture without mip levels would leave it incomplete, so
            // GL_LINEAR is used then.
            minFilter = hasMips ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR;
            magFilter = GL_LINEAR;
            break;
        case FilterMode::Trilinear:
            minFilter = hasMips ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR;
            magFilter = GL_LINEAR;
            break;
    }
    GLint wrap = _wrapMode == TextureWrapMode::Repeat ? GL_REPEAT
                 : _wrapMode == TextureWrapMode::Mirror ? GL_MIRRORED_REPEAT
                                                        : GL_CLAMP_TO_EDGE;
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    _samplerDirty = false;
}

}  // namespace Engine
