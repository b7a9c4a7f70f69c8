#include "engine/ui/RawImage.h"

namespace Engine::UI {

void RawImage::SetTexture(const Texture2D* texture) {
    if (texture == _texture) return;
    _texture = texture;
    SetAllDirty();
}

void RawImage::SetUvRect(const Rect& r) {
    if (r == _uvRect) return;
    _uvRect = r;
    SetVerticesDirty();
}

void RawImage::OnPopulateMesh(VertexHelper& vh) {
    const RectTransform* rt = rectTransform();
    if (!rt) return;
    Rect r = rt->rect();
    vh.AddRect(r.min(), r.max(), _uvRect.min(), _uvRect.max(), color());
}

}  // namespace Engine::UI
