/*
 * Discards the vertices the base graphic built, so nothing is drawn.
 */
#include "ui/GraphicCast.h"

namespace Quillmoor {

void GraphicCast::OnPopulateMesh(Engine::UI::VertexHelper& vh) {
    Graphic::OnPopulateMesh(vh);
    vh.Clear();
}

}  // namespace Quillmoor
