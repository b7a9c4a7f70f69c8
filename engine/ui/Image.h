#pragma once
#include "engine/ui/Graphic.h"
#include "engine/ui/SpriteMetrics.h"

namespace Engine::UI {

// Draws a sprite (or, without one, a quad of its colour) over its rect:
// stretched, 9-sliced by the sprite's border, or partly filled.
class Image : public Graphic {
public:
    enum class Type { Simple, Sliced, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };
    // fillOrigin values per method.
    enum class OriginHorizontal { Left = 0, Right = 1 };
    enum class OriginVertical { Bottom = 0, Top = 1 };
    enum class Origin360 { Bottom = 0, Right = 1, Top = 2, Left = 3 };

    // Not owned: sprites are assets that outlive the images showing them.
    const Sprite* sprite() const { return _sprite; }
    void SetSprite(const Sprite* sprite);
    Type type() const { return _type; }
    void SetType(Type type);
    FillMethod fillMethod() const { return _fillMethod; }
    void SetFillMethod(FillMethod method);
    // 0..1; values outside are clamped.
    float fillAmount() const { return _fillAmount; }
    void SetFillAmount(float amount);
    bool fillClockwise() const { return _fillClockwise; }
    void SetFillClockwise(bool on);
    // One of the Origin* values of the fill method, as an int (0..3).
    int fillOrigin() const { return _fillOrigin; }
    void SetFillOrigin(int origin);
    // Simple and filled images keep the sprite's aspect inside the rect.
    bool preserveAspect() const { return _preserveAspect; }
    void SetPreserveAspect(bool on);
    // Whether a sliced image draws its centre part.
    bool fillCenter() const { return _fillCenter; }
    void SetFillCenter(bool on);
    // Scales a sliced image's border: 2 halves it on screen.
    float pixelsPerUnitMultiplier() const { return _pixelsPerUnitMultiplier; }
    void SetPixelsPerUnitMultiplier(float m);

    bool hasBorder() const;
    // Sizes the rect to the sprite's pixel size.
    void SetNativeSize();

    const Sprite* activeSprite() const override { return _sprite; }

protected:
    void OnPopulateMesh(VertexHelper& vh) override;

private:
    Rect DrawingRect(const SpriteMetrics& m) const;
    void PopulateSimple(VertexHelper& vh, const SpriteMetrics& m) const;
    void PopulateSliced(VertexHelper& vh, const SpriteMetrics& m) const;
    void PopulateFilled(VertexHelper& vh, const SpriteMetrics& m) const;

    const Sprite* _sprite = nullptr;
    Type _type = Type::Simple;
    FillMethod _fillMethod = FillMethod::Radial360;
    float _fillAmount = 1.0f;
    bool _fillClockwise = true;
    int _fillOrigin = 0;
    bool _preserveAspect = false;
    bool _fillCenter = true;
    float _pixelsPerUnitMultiplier = 1.0f;
};

}  // namespace Engine::UI
