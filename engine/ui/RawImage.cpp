/*
 * Draws a texture, without a sprite, as a single quad over the whole rect, with _uvRect choosing
 * the part shown. Changes only mark the mesh dirty, and the base class calls OnPopulateMesh when
 * it rebuilds.
 */
#include "engine/ui/RawImage.h"

#include "engine/reflect/FieldCodec.h"
#include "engine/render/Texture.h"

namespace Engine::UI {

void RawImage::DeclareFields(FieldList<RawImage>& f) {
    f.Add("_texture", &RawImage::_texture)
        .Add("_uvRect", &RawImage::_uvRect);
}

// Compares pointers, so new contents in the same texture object mark nothing dirty.
void RawImage::SetTexture(std::shared_ptr<Texture> texture) {
    if (texture == _texture) return;
    _texture = std::move(texture);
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
