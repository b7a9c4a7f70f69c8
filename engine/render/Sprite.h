#pragma once
#include <memory>
#include <string>

#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector4.h"
#include "engine/render/Texture.h"

namespace Engine {

// A region of a texture drawn as a picture: its rectangle in texture pixels,
// the pivot (0..1 inside the rectangle) and the border, in pixels from the
// left, bottom, right and top edges, that nine-slice drawing keeps unscaled.
class Sprite {
public:
    // Throws std::invalid_argument for a missing texture, a rectangle outside
    // it, a non-positive pixelsPerUnit, or borders wider than the rectangle.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, const Rect& rect,
                                          Vector2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100.0f,
                                          Vector4 border = Vector4::zero());
    // The whole texture.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture);

    const std::string& name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    const std::shared_ptr<Texture>& texture() const { return _texture; }
    const Rect& rect() const { return _rect; }
    Vector2 pivot() const { return _pivot; }
    float pixelsPerUnit() const { return _pixelsPerUnit; }
    Vector4 border() const { return _border; }
    bool hasBorder() const { return _border != Vector4::zero(); }
    // The rectangle in texture coordinates (0..1).
    Rect uvRect() const;
    // Size in world units (rect / pixelsPerUnit).
    Vector2 size() const { return {_rect.width / _pixelsPerUnit, _rect.height / _pixelsPerUnit}; }

private:
    Sprite() = default;
    std::string _name;
    std::shared_ptr<Texture> _texture;
    Rect _rect;
    Vector2 _pivot;
    float _pixelsPerUnit = 100.0f;
    Vector4 _border;
};

using SpritePtr = std::shared_ptr<Sprite>;

}  // namespace Engine
