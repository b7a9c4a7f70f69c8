/*
 * Builds sprites whose rectangle and borders have been checked against their texture, and converts
 * the rectangle to texture coordinates. The checks run before the object is made, so a failed
 * Create leaves nothing behind.
 */
#include "engine/render/Sprite.h"

#include <stdexcept>

namespace Engine {

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, const Rect& rect, Vector2 pivot,
                                       float pixelsPerUnit, Vector4 border) {
    if (!texture) throw std::invalid_argument("Sprite needs a texture");
    if (rect.width <= 0 || rect.height <= 0 || rect.x < 0 || rect.y < 0 || rect.xMax() > texture->width() ||
        rect.yMax() > texture->height())
        throw std::invalid_argument("Sprite rectangle lies outside its texture '" + texture->name() + "'");
    // Written as a negated comparison so that NaN is refused too.
    if (!(pixelsPerUnit > 0)) throw std::invalid_argument("Sprite pixelsPerUnit must be positive");
    // Opposite borders may meet but not overlap: on a rectangle 32 wide, left 16 and right 16
    // pass, 20 and 16 do not.
    if (border.x < 0 || border.y < 0 || border.z < 0 || border.w < 0 || border.x + border.z > rect.width ||
        border.y + border.w > rect.height)
        throw std::invalid_argument("Sprite borders do not fit its rectangle");
    std::shared_ptr<Sprite> s(new Sprite());
    // The name is read before the pointer is moved away.
    s->_name = texture->name();
    s->_texture = std::move(texture);
    s->_rect = rect;
    s->_pivot = pivot;
    s->_pixelsPerUnit = pixelsPerUnit;
    s->_border = border;
    return s;
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture) {
    if (!texture) throw std::invalid_argument("Sprite needs a texture");
    Rect r(0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height()));
    return Create(std::move(texture), r);
}

// On a 256 by 128 texture, the rectangle (64, 32, 64, 32) gives (0.25, 0.25, 0.25, 0.25).
Rect Sprite::uvRect() const {
    const float w = static_cast<float>(_texture->width()), h = static_cast<float>(_texture->height());
    return {_rect.x / w, _rect.y / h, _rect.width / w, _rect.height / h};
}

}  // namespace Engine
