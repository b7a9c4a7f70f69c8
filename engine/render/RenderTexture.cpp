/*
 * Implements render textures that create their GL objects on first use, and a pool that lends out
 * temporary ones. Accessors that need a GL object go through EnsureGpu, which builds the objects
 * once per device epoch and builds them again when the epoch changes. The pool keeps released
 * textures for later requests with the same settings until ReleaseUnusedTemporaries drops those
 * idle too long by the frame count.
 */
#include "engine/render/RenderTexture.h"

#include "engine/render/GlApi.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/GraphicsDevice.h"

namespace Engine {

namespace {
// The pool's own reference keeps a texture alive between loans. Whether it can be lent depends on
// inUse, not on how many references exist.
struct PoolEntry {
    std::shared_ptr<RenderTexture> texture;
    bool inUse = false;
    std::int64_t lastUsed = 0;
};
std::vector<PoolEntry>& Pool() {
    static std::vector<PoolEntry> pool;
    return pool;
}
// Samples the depth attachment of a render texture it does not own.
class DepthView final : public Texture {
public:
    // The owner is held weakly because it keeps this view in _depthView; two strong references
    // would keep each other alive.
    DepthView(std::weak_ptr<RenderTexture> owner, int w, int h) : _owner(std::move(owner)) {
        _width = w;
        _height = h;
        _name = "Depth";
    }
    // Asks the owner each time, so the view follows a depth texture rebuilt after an epoch change.
    // Once the owner is gone it gives 0.
    unsigned int GetNativeTexture() override {
        auto owner = _owner.lock();
        return owner ? owner->GetNativeDepthTexture() : 0;
    }

private:
    std::weak_ptr<RenderTexture> _owner;
};

}  // namespace

// Null for a texture without depth. The view is made once and reused, and weak_from_this needs the
// texture to be owned by a shared_ptr, as Create arranges.
std::shared_ptr<Texture> RenderTexture::depthTexture() {
    if (_depthBits == 0) return nullptr;
    if (!_depthView) _depthView = std::make_shared<DepthView>(weak_from_this(), _width, _height);
    return _depthView;
}

// Only checks and stores the settings; no GL call happens here, so it works without a context.
std::shared_ptr<RenderTexture> RenderTexture::Create(int width, int height, int depthBits) {
    if (width <= 0 || height <= 0) throw std::invalid_argument("RenderTexture size must be positive");
    if (depthBits != 0 && depthBits != 16 && depthBits != 24 && depthBits != 32)
        throw std::invalid_argument("RenderTexture depth must be 0, 16, 24 or 32 bits");
    std::shared_ptr<RenderTexture> t(new RenderTexture());
    t->_width = width;
    t->_height = height;
    t->_depthBits = depthBits;
    return t;
}

// Reuse needs an exact match of size, depth bits and filter. A reused texture still holds its last
// user's picture, since only newly built GL objects are cleared.
std::shared_ptr<RenderTexture> RenderTexture::GetTemporary(int width, int height, int depthBits, FilterMode filter) {
    for (PoolEntry& e : Pool()) {
        RenderTexture& t = *e.texture;
        if (!e.inUse && t._width == width && t._height == height && t._depthBits == depthBits &&
            t._filterMode == filter) {
            e.inUse = true;
            e.lastUsed = Time::frameCount();
            return e.texture;
        }
    }
    auto t = Create(width, height, depthBits);
    t->SetFilterMode(filter);
    t->SetName("TempBuffer");
    Pool().push_back(PoolEntry{t, true, Time::frameCount()});
    return t;
}

// Marks the entry free and restarts its idle time, keeping its GL memory for the next loan. Null
// and textures from outside the pool are ignored.
void RenderTexture::ReleaseTemporary(const std::shared_ptr<RenderTexture>& texture) {
    for (PoolEntry& e : Pool())
        if (e.texture == texture) {
            e.inUse = false;
            e.lastUsed = Time::frameCount();
            return;
        }
}

void RenderTexture::ReleaseUnusedTemporaries(int frames) {
    const std::int64_t now = Time::frameCount();
    std::erase_if(Pool(), [&](const PoolEntry& e) {
        // A pool entry someone still holds after releasing it stays valid for them.
        return !e.inUse && (now - e.lastUsed > frames || now < e.lastUsed);
    });
}

int RenderTexture::temporaryCount() { return static_cast<int>(Pool().size()); }

RenderTexture::~RenderTexture() { ReleaseGpu(); }

void RenderTexture::ReleaseGpu() {
    // Names are deleted only in the epoch that made them; in a later one the same numbers could
    // belong to other objects. An _epoch of 0 means there are no GL objects.
    if (_epoch != 0 && _epoch == GraphicsDevice::epoch() && GraphicsDevice::available()) {
        if (_fbo) glDeleteFramebuffers(1, &_fbo);
        if (_color) glDeleteTextures(1, &_color);
        if (_depth) glDeleteTextures(1, &_depth);
    }
    _fbo = _color = _depth = 0;
    _epoch = 0;
}

bool RenderTexture::Create() { return EnsureGpu(); }
// Frees the GL objects but leaves the texture usable: the next access builds them again, cleared.
void RenderTexture::Release() { ReleaseGpu(); }
// False as well for objects left from an earlier epoch, even though their names are still stored.
bool RenderTexture::IsCreated() const { return _epoch != 0 && _epoch == GraphicsDevice::epoch(); }

// Returns true at once when the objects belong to the current epoch, so accessors can call it
// freely. False means there is no device or the framebuffer could not be completed.
bool RenderTexture::EnsureGpu() {
    if (!GraphicsDevice::available()) return false;
    if (_epoch == GraphicsDevice::epoch()) return true;
    // Names from an earlier epoch are dropped without deleting, as they mean nothing in the new
    // one.
    _fbo = _color = _depth = 0;
    glGenTextures(1, &_color);
    glBindTexture(GL_TEXTURE_2D, _color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, _width, _height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The new texture object has GL's default sampling, so the stored settings must be applied
    // again.
    _samplerDirty = true;
    ApplySampler(_color, false);
    if (_depthBits > 0) {
        glGenTextures(1, &_depth);
        glBindTexture(GL_TEXTURE_2D, _depth);
#ifdef __EMSCRIPTEN__
        // OpenGL ES pairs a 24-bit depth texture with unsigned integers only.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, _width, _height, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                     nullptr);
#else
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, _width, _height, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
#endif
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    // This can run in the middle of drawing, when a texture is first sampled, so the caller's draw
    // target is remembered and bound again below.
    GLint previous = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
    glGenFramebuffers(1, &_fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _color, 0);
    if (_depth) glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, _depth, 0);
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    // A new target starts transparent black, not with whatever memory held.
    glClearColor(0, 0, 0, 0);
    glClearDepth(1.0);
    // glClear leaves depth untouched while depth writes are off, so they are turned on first.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | (_depth ? GL_DEPTH_BUFFER_BIT : 0));
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    // Set before the status check because ReleaseGpu deletes only objects of the current epoch;
    // with the old value, a failed build would leak them.
    _epoch = GraphicsDevice::epoch();
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        Log::Error("RenderTexture '{}' ({}x{}) is incomplete: status 0x{:x}", _name, _width, _height, status);
        ReleaseGpu();
        return false;
    }
    return true;
}

unsigned int RenderTexture::GetNativeTexture() {
    if (!EnsureGpu()) return 0;
    // Applied on each fetch, so sampling settings changed since the last use take effect.
    ApplySampler(_color, false);
    return _color;
}

unsigned int RenderTexture::GetNativeDepthTexture() { return EnsureGpu() ? _depth : 0; }

unsigned int RenderTexture::framebuffer() { return EnsureGpu() ? _fbo : 0; }

// Gives an empty vector when there are no GL objects to read. GL returns the bottom row first, so
// pixel (x, y) is at y * width + x with y counted upwards.
std::vector<Color32> RenderTexture::ReadPixels() {
    std::vector<Color32> pixels;
    if (!EnsureGpu()) return pixels;
    pixels.resize(static_cast<std::size_t>(_width) * static_cast<std::size_t>(_height));
    GLint previous = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _fbo);
    // Rows are written without padding, as the vector's layout expects.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, _width, _height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
    return pixels;
}

// A position outside the texture, or no device, gives a default Color32, which the caller cannot
// tell from a real pixel of that value. As in ReadPixels, y counts from the bottom.
Color32 RenderTexture::ReadPixel(int x, int y) {
    Color32 c{};
    if (!EnsureGpu() || x < 0 || y < 0 || x >= _width || y >= _height) return c;
    GLint previous = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // GL writes four bytes, red first, straight into `c`, so Color32 must keep that layout.
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &c);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
    return c;
}

}  // namespace Engine
