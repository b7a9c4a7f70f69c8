/*
 * Holds RGBA8 pixels on the CPU and mirrors them in a GL texture made on demand. Loading a file
 * reads its bytes and hands them to the memory loader, which decodes at once when a graphics
 * device is there and otherwise keeps the bytes. Whatever needs the pixels calls Decode first, so
 * that _pixels is filled before it is used. Edits only set _dirty and raise the content version;
 * GetNativeTexture does the upload, and makes a new GL name when the device epoch has changed.
 */
#include "engine/render/Texture2D.h"

#include "engine/render/GlApi.h"
#include <stb/stb_image.h>

#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/render/GraphicsDevice.h"

namespace Engine {

std::shared_ptr<Texture2D> Texture2D::Create(int width, int height, Color32 fill) {
    if (width <= 0 || height <= 0) throw std::invalid_argument("Texture2D size must be positive");
    std::shared_ptr<Texture2D> t(new Texture2D());
    t->_width = width;
    t->_height = height;
    t->_pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill);
    return t;
}

namespace {
// Files store the top row first; textures keep row 0 at the bottom.
// A known size (width and height not 0) must be the file's.
bool DecodeInto(const void* data, std::size_t size, std::string_view path, int& width, int& height,
                std::vector<Color32>& out) {
    int w = 0, h = 0, channels = 0;
    stbi_uc* pixels = stbi_load_from_memory(static_cast<const stbi_uc*>(data), static_cast<int>(size), &w, &h,
                                            &channels, 4);
    // The loaders that know no size pass 0, which skips the comparison; Decode passes the size
    // read earlier.
    if (!pixels || (width && (w != width || h != height))) {
        Log::Error("Texture '{}' could not be decoded: {}", path, pixels ? "its size changed" : stbi_failure_reason());
        stbi_image_free(pixels);
        return false;
    }
    out.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    const std::size_t row = static_cast<std::size_t>(w) * 4;
    // Copies row by row, upside down: with h = 4, file row 0 lands in row 3 and file row 3 in row
    // 0.
    for (int y = 0; y < h; ++y)
        std::memcpy(&out[static_cast<std::size_t>(h - 1 - y) * static_cast<std::size_t>(w)],
                    pixels + static_cast<std::size_t>(y) * row, row);
    stbi_image_free(pixels);
    width = w;
    height = h;
    return true;
}
}  // namespace

std::shared_ptr<Texture2D> Texture2D::LoadFromMemory(const void* data, std::size_t size, std::string_view path) {
    int w = 0, h = 0, channels = 0;
    if (!GraphicsDevice::available()) {
        // Nothing will draw it soon, perhaps ever: its size now, its pixels when asked.
        if (!stbi_info_from_memory(static_cast<const stbi_uc*>(data), static_cast<int>(size), &w, &h, &channels) ||
            w <= 0 || h <= 0) {
            Log::Error("Texture '{}' could not be decoded: {}", path, stbi_failure_reason());
            return nullptr;
        }
        std::shared_ptr<Texture2D> t(new Texture2D());
        t->_width = w;
        t->_height = h;
        const auto* bytes = static_cast<const unsigned char*>(data);
        // The bytes are copied because the caller's buffer need not outlive this call.
        t->_encoded.assign(bytes, bytes + size);
        // The name is the file name without folder or extension: "ui/wall.png" gives "wall".
        t->_name = std::filesystem::path(std::string(path)).stem().string();
        return t;
    }
    std::shared_ptr<Texture2D> t(new Texture2D());
    if (!DecodeInto(data, size, path, t->_width, t->_height, t->_pixels)) return nullptr;
    t->_name = std::filesystem::path(std::string(path)).stem().string();
    return t;
}

void Texture2D::Decode() const {
    if (_encoded.empty()) return;
    // The bytes are taken out before decoding and the member cleared, so a file that fails is
    // tried once and not at every access.
    std::vector<unsigned char> bytes = std::move(_encoded);
    _encoded.clear();
    // Passing the known size makes DecodeInto refuse a picture of any other size. The white fill
    // on failure has that same size, so indexing by _width and _height stays in range.
    int w = _width, h = _height;
    if (!DecodeInto(bytes.data(), bytes.size(), _name, w, h, _pixels))
        _pixels.assign(static_cast<std::size_t>(_width) * static_cast<std::size_t>(_height), Color32(255, 255, 255, 255));
}

std::shared_ptr<Texture2D> Texture2D::LoadFromFile(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        Log::Error("Texture '{}' could not be opened", path);
        return nullptr;
    }
    std::vector<unsigned char> bytes;
    unsigned char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
    std::fclose(f);
    return LoadFromMemory(bytes.data(), bytes.size(), path);
}

const std::shared_ptr<Texture2D>& Texture2D::whiteTexture() {
    static std::shared_ptr<Texture2D> t = [] {
        auto w = Create(4, 4, Color32(255, 255, 255, 255));
        w->SetName("white");
        return w;
    }();
    return t;
}

const std::shared_ptr<Texture2D>& Texture2D::blackTexture() {
    static std::shared_ptr<Texture2D> t = [] {
        auto b = Create(4, 4, Color32(0, 0, 0, 255));
        b->SetName("black");
        return b;
    }();
    return t;
}

Texture2D::~Texture2D() { ReleaseGpu(); }

void Texture2D::ReleaseGpu() {
    // A name from an earlier epoch belongs to a context that is gone; in the present one the same
    // number could be another texture.
    if (_texture && _epoch == GraphicsDevice::epoch() && GraphicsDevice::available()) glDeleteTextures(1, &_texture);
    _texture = 0;
    _epoch = 0;
}

Color32 Texture2D::GetPixel32(int x, int y) const {
    Decode();
    // Coordinates outside are clamped to the nearest edge: with a width of 4, x = -1 reads column
    // 0 and x = 9 reads column 3.
    x = x < 0 ? 0 : (x >= _width ? _width - 1 : x);
    y = y < 0 ? 0 : (y >= _height ? _height - 1 : y);
    return _pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(_width) + static_cast<std::size_t>(x)];
}

void Texture2D::SetPixel(int x, int y, Color c) {
    // Decoding must come before the write, or a later decode would replace the edited pixels with
    // the file's.
    Decode();
    if (x < 0 || y < 0 || x >= _width || y >= _height) return;
    _pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(_width) + static_cast<std::size_t>(x)] = c.ToColor32();
    _dirty = true;
    ++_contentVersion;
}

void Texture2D::SetPixels32(std::vector<Color32> pixels) {
    Decode();
    // This comparison relies on the Decode above: until then _pixels of a kept file is empty and
    // its size says nothing.
    if (pixels.size() != _pixels.size()) throw std::invalid_argument("Texture2D::SetPixels32: wrong pixel count");
    _pixels = std::move(pixels);
    _dirty = true;
    ++_contentVersion;
}

void Texture2D::SetMipmaps(bool on) {
    if (on == _mipmaps) return;
    _mipmaps = on;
    _dirty = true;
    ++_contentVersion;
    // The minifying filter depends on whether mip levels exist, so it has to be set again along
    // with the upload.
    _samplerDirty = true;
}

unsigned int Texture2D::GetNativeTexture() {
    if (!GraphicsDevice::available()) return 0;
    if (_epoch != GraphicsDevice::epoch()) {
        _texture = 0;
        glGenTextures(1, &_texture);
        _epoch = GraphicsDevice::epoch();
        // The new name has no storage or parameters yet, so both the pixels and the sampler state
        // must be sent again.
        _dirty = true;
        _samplerDirty = true;
    }
    if (_dirty) {
        Decode();
        glBindTexture(GL_TEXTURE_2D, _texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, _width, _height, 0, GL_RGBA, GL_UNSIGNED_BYTE, _pixels.data());
        if (_mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
        _dirty = false;
    }
    ApplySampler(_texture, _mipmaps);
    return _texture;
}

}  // namespace Engine
