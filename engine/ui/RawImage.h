#pragma once
#include "engine/math/Rect.h"
#include "engine/ui/Graphic.h"

namespace Engine::UI {

// Draws a whole texture, or a part of it chosen by uvRect, over its rect.
class RawImage : public Graphic {
public:
    // Not owned.
    const Texture2D* texture() const { return _texture; }
    void SetTexture(const Texture2D* texture);
    Rect uvRect() const { return _uvRect; }
    void SetUvRect(const Rect& r);

    const Texture2D* mainTexture() const override { return _texture; }

protected:
    void OnPopulateMesh(VertexHelper& vh) override;

private:
    const Texture2D* _texture = nullptr;
    Rect _uvRect{0.0f, 0.0f, 1.0f, 1.0f};
};

}  // namespace Engine::UI
