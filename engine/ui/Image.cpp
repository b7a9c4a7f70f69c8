/*
 * Turns a sprite, or a plain coloured quad without one, into the mesh of an interface image. The
 * setters validate their input, store it and mark the mesh dirty; when the base class rebuilds,
 * OnPopulateMesh takes a snapshot of the sprite's measures through Info and passes it to one
 * populate method chosen by type. Simple and filled images go through DrawingRect, which applies
 * the preserved aspect, while slicing works on the full rect. The populate methods use the
 * RectTransform unchecked and rely on OnPopulateMesh having tested it.
 */
#include "engine/ui/Image.h"

#include <cmath>
#include <stdexcept>

#include "engine/reflect/FieldCodec.h"

namespace Engine::UI {

void Image::DeclareFields(FieldList<Image>& f) {
    f.Add("_sprite", &Image::_sprite)
        .Add("_type", &Image::_type)
        .Add("_fillMethod", &Image::_fillMethod)
        .Add("_fillAmount", &Image::_fillAmount)
        .Add("_fillClockwise", &Image::_fillClockwise)
        .Add("_fillOrigin", &Image::_fillOrigin)
        .Add("_preserveAspect", &Image::_preserveAspect)
        .Add("_fillCenter", &Image::_fillCenter)
        .Add("_pixelsPerUnitMultiplier", &Image::_pixelsPerUnitMultiplier);
}

namespace {
// Interface units per sprite pixel are 1 for a sprite of this density.
constexpr float kReferencePixelsPerUnit = 100.0f;
}  // namespace

void Image::SetSprite(std::shared_ptr<Sprite> sprite) {
    if (sprite == _sprite) return;
    _sprite = std::move(sprite);
    SetAllDirty();
}

// Without a sprite the defaults stand, with uvs over 0..1 and a density of 100, so the populate
// methods need no case of their own for it.
Image::SpriteInfo Image::Info() const {
    SpriteInfo info;
    if (!_sprite) return info;
    info.size = _sprite->rect().size();
    info.border = _sprite->border();
    info.uv = _sprite->uvRect();
    info.pixelsPerUnit = _sprite->pixelsPerUnit();
    return info;
}

void Image::SetType(Type type) {
    // Checked before anything is stored, so a throw leaves the image as it was.
    if (type != Type::Simple && type != Type::Sliced && type != Type::Filled)
        throw std::invalid_argument("Image: unknown type");
    if (type == _type) return;
    _type = type;
    SetVerticesDirty();
}

void Image::SetFillMethod(FillMethod method) {
    if (method != FillMethod::Horizontal && method != FillMethod::Vertical && method != FillMethod::Radial360)
        throw std::invalid_argument("Image: unknown fill method");
    if (method == _fillMethod) return;
    _fillMethod = method;
    SetVerticesDirty();
}

void Image::SetFillAmount(float amount) {
    // NaN becomes 0, an empty fill, since it would fail every later comparison.
    amount = std::isnan(amount) ? 0.0f : Mathf::Clamp01(amount);
    if (amount == _fillAmount) return;
    _fillAmount = amount;
    SetVerticesDirty();
}

void Image::SetFillClockwise(bool on) {
    if (on == _fillClockwise) return;
    _fillClockwise = on;
    SetVerticesDirty();
}

void Image::SetFillOrigin(int origin) {
    if (origin < 0 || origin > 3) throw std::invalid_argument("Image: fill origin out of range");
    if (origin == _fillOrigin) return;
    _fillOrigin = origin;
    SetVerticesDirty();
}

void Image::SetPreserveAspect(bool on) {
    if (on == _preserveAspect) return;
    _preserveAspect = on;
    SetVerticesDirty();
}

void Image::SetFillCenter(bool on) {
    if (on == _fillCenter) return;
    _fillCenter = on;
    SetVerticesDirty();
}

void Image::SetPixelsPerUnitMultiplier(float m) {
    // Written as !(m > 0) so that NaN is refused too. PopulateSliced divides by this value.
    if (!(m > 0.0f) || !std::isfinite(m)) throw std::invalid_argument("Image: pixels per unit multiplier must be positive");
    _pixelsPerUnitMultiplier = m;
    SetVerticesDirty();
}

bool Image::hasBorder() const { return _sprite && _sprite->hasBorder(); }

void Image::SetNativeSize() {
    RectTransform* rt = rectTransform();
    if (!rt || !_sprite) return;
    SpriteInfo m = Info();
    // A 200 by 100 pixel sprite at 50 pixels per unit has a scale of 2 and becomes 400 by 200
    // units.
    float scale = kReferencePixelsPerUnit / m.pixelsPerUnit;
    // The anchors are brought together so that the size delta alone sets the size, with no stretch
    // from the parent added.
    rt->SetAnchorMax(rt->anchorMin());
    rt->SetSizeDelta(Vector2(m.size.x * scale, m.size.y * scale));
    SetAllDirty();
}

// Shrinks one side of the rect to the sprite's ratio and shares out the freed space by the pivot.
// A 200 by 100 sprite in a 100 by 100 rect gets a height of 50, and a pivot of 0.5 moves it up by
// 25. Sizes of zero or less return the rect unchanged, which also avoids dividing by them.
Rect Image::DrawingRect(const SpriteInfo& m) const {
    const RectTransform* rt = rectTransform();
    Rect r = rt->rect();
    if (!_preserveAspect || !_sprite || m.size.x <= 0.0f || m.size.y <= 0.0f || r.width <= 0.0f || r.height <= 0.0f)
        return r;
    float spriteRatio = m.size.x / m.size.y;
    float rectRatio = r.width / r.height;
    Vector2 pivot = rt->pivot();
    if (spriteRatio > rectRatio) {
        float old = r.height;
        r.height = r.width / spriteRatio;
        r.y += (old - r.height) * pivot.y;
    } else {
        float old = r.width;
        r.width = r.height * spriteRatio;
        r.x += (old - r.width) * pivot.x;
    }
    return r;
}

void Image::OnPopulateMesh(VertexHelper& vh) {
    if (!rectTransform()) return;
    SpriteInfo m = Info();
    switch (_type) {
        case Type::Simple:
            PopulateSimple(vh, m);
            break;
        case Type::Sliced:
            // A sprite without a border is drawn as a simple image, and then preserveAspect
            // applies to it as well.
            if (hasBorder())
                PopulateSliced(vh, m);
            else
                PopulateSimple(vh, m);
            break;
        case Type::Filled:
            PopulateFilled(vh, m);
            break;
    }
}

void Image::PopulateSimple(VertexHelper& vh, const SpriteInfo& m) const {
    Rect r = DrawingRect(m);
    vh.AddRect(r.min(), r.max(), m.uv.min(), m.uv.max(), color());
}

void Image::PopulateSliced(VertexHelper& vh, const SpriteInfo& m) const {
    Rect r = rectTransform()->rect();
    // At 100 pixels per unit and a multiplier of 2 this is 0.5, so a 20 pixel border takes 10
    // units.
    float unitsPerPixel = kReferencePixelsPerUnit / (m.pixelsPerUnit * _pixelsPerUnitMultiplier);
    float l = m.border.x * unitsPerPixel, b = m.border.y * unitsPerPixel;
    float rr = m.border.z * unitsPerPixel, t = m.border.w * unitsPerPixel;
    // A rect smaller than its borders shrinks them proportionally instead of folding over.
    if (l + rr > r.width && l + rr > 0.0f) {
        // Borders of 30 and 30 on a width of 40 give k = 2/3, so each becomes 20 and the middle
        // column has no width left.
        float k = r.width / (l + rr);
        l *= k;
        rr *= k;
    }
    if (b + t > r.height && b + t > 0.0f) {
        float k = r.height / (b + t);
        b *= k;
        t *= k;
    }
    // Four cuts on each axis bound the nine cells; the uv cuts below must keep the same order.
    float xs[4] = {r.xMin(), r.xMin() + l, r.xMax() - rr, r.xMax()};
    float ys[4] = {r.yMin(), r.yMin() + b, r.yMax() - t, r.yMax()};
    float sx = m.size.x > 0.0f ? m.uv.width / m.size.x : 0.0f;
    float sy = m.size.y > 0.0f ? m.uv.height / m.size.y : 0.0f;
    // Uses the border in sprite pixels, not the shrunk one, so a squeezed corner still shows its
    // whole artwork.
    float us[4] = {m.uv.xMin(), m.uv.xMin() + m.border.x * sx, m.uv.xMax() - m.border.z * sx, m.uv.xMax()};
    float vs[4] = {m.uv.yMin(), m.uv.yMin() + m.border.y * sy, m.uv.yMax() - m.border.w * sy, m.uv.yMax()};
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y) {
            if (x == 1 && y == 1 && !_fillCenter) continue;
            // Drops cells with no area, such as the middle ones when the borders fill the rect.
            if (xs[x + 1] - xs[x] <= 0.0f || ys[y + 1] - ys[y] <= 0.0f) continue;
            vh.AddRect(Vector2(xs[x], ys[y]), Vector2(xs[x + 1], ys[y + 1]), Vector2(us[x], vs[y]),
                       Vector2(us[x + 1], vs[y + 1]), color());
        }
}

void Image::PopulateFilled(VertexHelper& vh, const SpriteInfo& m) const {
    if (_fillAmount <= 0.0f) return;
    Rect r = DrawingRect(m);
    Rect uv = m.uv;
    if (_fillMethod == FillMethod::Horizontal) {
        // Rect and uvs are cut by the same share, so the sprite is revealed rather than squeezed:
        // 0.25 of a 200 wide rect draws 50 units with a quarter of the uv width.
        float w = r.width * _fillAmount, uw = uv.width * _fillAmount;
        // Other origins, 2 and 3 included, fill from the left.
        if (_fillOrigin == int(OriginHorizontal::Right))
            vh.AddRect(Vector2(r.xMax() - w, r.yMin()), r.max(), Vector2(uv.xMax() - uw, uv.yMin()), uv.max(), color());
        else
            vh.AddRect(r.min(), Vector2(r.xMin() + w, r.yMax()), uv.min(), Vector2(uv.xMin() + uw, uv.yMax()), color());
        return;
    }
    if (_fillMethod == FillMethod::Vertical) {
        float h = r.height * _fillAmount, uh = uv.height * _fillAmount;
        if (_fillOrigin == int(OriginVertical::Top))
            vh.AddRect(Vector2(r.xMin(), r.yMax() - h), r.max(), Vector2(uv.xMin(), uv.yMax() - uh), uv.max(), color());
        else
            vh.AddRect(r.min(), Vector2(r.xMax(), r.yMin() + h), uv.min(), Vector2(uv.xMax(), uv.yMin() + uh), color());
        return;
    }
    // Radial: a fan from the centre. Angles are taken on the rect as if it were
    // square, so a quarter of the fill always reaches the next corner.
    static constexpr float kStartAngles[4] = {-90.0f, 0.0f, 90.0f, 180.0f};
    float dir = _fillClockwise ? -1.0f : 1.0f;
    // Degrees run counterclockwise from the right, so origin 0 starts at the bottom, at -90.
    float start = kStartAngles[_fillOrigin];
    float end = start + dir * 360.0f * _fillAmount;
    Vector2 c = r.center(), uc = uv.center();
    auto addEdgePoint = [&](float degrees) {
        float rad = degrees * Mathf::Deg2Rad;
        float cx = std::cos(rad), cy = std::sin(rad);
        // Pushes the direction out to the edge of a square reaching from -1 to 1: at 45 degrees
        // both parts are about 0.707, k is about 1.414, and the point lands on the corner (1, 1).
        float k = 1.0f / Mathf::Max(std::fabs(cx), std::fabs(cy));
        float px = cx * k, py = cy * k;
        vh.AddVert(Vector3(c.x + px * r.width * 0.5f, c.y + py * r.height * 0.5f, 0.0f), color(),
                   Vector2(uc.x + px * uv.width * 0.5f, uc.y + py * uv.height * 0.5f));
    };
    // Taken from the helper so that the fan's indices hold even if it already has vertices.
    int centre = vh.currentVertCount();
    vh.AddVert(Vector3(c.x, c.y, 0.0f), color(), uc);
    addEdgePoint(start);
    float a = start;
    for (;;) {
        // Finds the next corner strictly past a. Going counterclockwise from -90, (-135 / 90) + 1
        // is -0.5, its floor is -1, and the corner is -45. A full clockwise turn from -90 passes
        // -135, -225, -315 and -405 before ending at -450.
        float next = dir > 0.0f ? 45.0f + 90.0f * std::floor((a - 45.0f) / 90.0f + 1.0f)
                                : 45.0f + 90.0f * std::ceil((a - 45.0f) / 90.0f - 1.0f);
        // Stops at equality too, because the end point is added after the loop and would otherwise
        // appear twice.
        if (dir > 0.0f ? next >= end : next <= end) break;
        addEdgePoint(next);
        a = next;
    }
    addEdgePoint(end);
    // Clockwise triangles, as the quads are.
    for (int i = centre + 1; i + 1 < vh.currentVertCount(); ++i) {
        // A counterclockwise fan lists its edge points in the opposite order, so the last two
        // indices are swapped.
        if (dir > 0.0f)
            vh.AddTriangle(centre, i + 1, i);
        else
            vh.AddTriangle(centre, i, i + 1);
    }
}

}  // namespace Engine::UI
