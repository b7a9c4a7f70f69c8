#pragma once
#include "engine/reflect/TypeInfo.h"
#include <memory>

#include "engine/math/Rect.h"
#include "engine/ui/Graphic.h"

namespace Engine::UI {

// Draws a whole texture, or a part of it chosen by uvRect, over its rect.
class RawImage : public Graphic {
    ENGINE_COMPONENT(RawImage, Graphic)

public:
    const std::shared_ptr<Texture>& texture() const { return _texture; }
    void SetTexture(std::shared_ptr<Texture> texture);
    Rect uvRect() const { return _uvRect; }
    void SetUvRect(const Rect& r);

    const Texture* mainTexture() const override { return _texture.get(); }

protected:
    void OnPopulateMesh(VertexHelper& vh) override;

private:
    std::shared_ptr<Texture> _texture;
    Rect _uvRect{0.0f, 0.0f, 1.0f, 1.0f};

    static void DeclareFields(FieldList<RawImage>& f);
};

}  // namespace Engine::UI
