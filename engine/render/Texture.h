#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace Engine {

enum class FilterMode { Point, Bilinear, Trilinear };
enum class TextureWrapMode { Repeat, Clamp, Mirror };

// What a material can sample: a picture from a file or from code, or the
// colour of a render texture. The GPU copy is made on first use.
class Texture {
public:
    virtual ~Texture() = default;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    const std::string& name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    int width() const { return _width; }
    int height() const { return _height; }

    FilterMode filterMode() const { return _filterMode; }
    void SetFilterMode(FilterMode mode);
    TextureWrapMode wrapMode() const { return _wrapMode; }
    void SetWrapMode(TextureWrapMode mode);

    // Grows whenever what sampling it gives may have changed (pixels, filter,
    // wrap), for those who keep a picture drawn from it.
    std::uint64_t contentVersion() const { return _contentVersion; }

    // Renderer side: the GL texture to sample, made or refreshed as needed;
    // 0 without a context.
    virtual unsigned int GetNativeTexture() = 0;

protected:
    Texture() = default;
    // Applies filter and wrap to the bound texture when they changed.
    void ApplySampler(unsigned int texture, bool hasMips);

    std::string _name;
    int _width = 0;
    int _height = 0;
    FilterMode _filterMode = FilterMode::Bilinear;
    TextureWrapMode _wrapMode = TextureWrapMode::Repeat;
    bool _samplerDirty = true;  // set again whenever a new GL texture is made
    std::uint64_t _contentVersion = 1;
};

using TexturePtr = std::shared_ptr<Texture>;

}  // namespace Engine
