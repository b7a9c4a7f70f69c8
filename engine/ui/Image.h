#pragma once
#include "engine/reflect/EnumNames.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/ui/Graphic.h"
#include <memory>

#include "engine/render/Sprite.h"

namespace Engine::UI {

// Draws a sprite (or, without one, a quad of its colour) over its rect:
// stretched, 9-sliced by the sprite's border, or partly filled.
class Image : public Graphic {
    ENGINE_COMPONENT(Image, Graphic)

public:
    enum class Type { Simple, Sliced, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };
    // fillOrigin values per method.
    enum class OriginHorizontal { Left = 0, Right = 1 };
    enum class OriginVertical { Bottom = 0, Top = 1 };
    enum class Origin360 { Bottom = 0, Right = 1, Top = 2, Left = 3 };
    friend ENGINE_ENUM_NAMES(Type, {Type::Simple, "Simple"}, {Type::Sliced, "Sliced"}, {Type::Filled, "Filled"})
    friend ENGINE_ENUM_NAMES(FillMethod, {FillMethod::Horizontal, "Horizontal"}, {FillMethod::Vertical, "Vertical"},
                             {FillMethod::Radial360, "Radial360"})

    const std::shared_ptr<Sprite>& sprite() const { return _sprite; }
    void SetSprite(std::shared_ptr<Sprite> sprite);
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

    const Sprite* activeSprite() const override { return _sprite.get(); }
    const Texture* mainTexture() const override { return _sprite ? _sprite->texture().get() : nullptr; }

protected:
    void OnPopulateMesh(VertexHelper& vh) override;

private:
    // What the meshes need from the sprite (a white square without one).
    struct SpriteInfo {
        Vector2 size;    // pixels
        Vector4 border;  // pixels: left, bottom, right, top
        Rect uv{0.0f, 0.0f, 1.0f, 1.0f};
        float pixelsPerUnit = 100.0f;
    };
    SpriteInfo Info() const;
    Rect DrawingRect(const SpriteInfo& m) const;
    void PopulateSimple(VertexHelper& vh, const SpriteInfo& m) const;
    void PopulateSliced(VertexHelper& vh, const SpriteInfo& m) const;
    void PopulateFilled(VertexHelper& vh, const SpriteInfo& m) const;

    std::shared_ptr<Sprite> _sprite;
    Type _type = Type::Simple;
    FillMethod _fillMethod = FillMethod::Radial360;
    float _fillAmount = 1.0f;
    bool _fillClockwise = true;
    int _fillOrigin = 0;
    bool _preserveAspect = false;
    bool _fillCenter = true;
    float _pixelsPerUnitMultiplier = 1.0f;

    static void DeclareFields(FieldList<Image>& f);
};

}  // namespace Engine::UI
