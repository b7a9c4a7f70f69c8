#pragma once
#include "engine/reflect/FieldList.h"
#include "engine/ui/Graphic.h"

namespace Quillmoor {

// An invisible graphic that still takes pointer hits over its rectangle: a
// hit area, or a blocker for what lies behind it, at any colour.
class GraphicCast : public Engine::UI::Graphic {
    ENGINE_COMPONENT(GraphicCast, Engine::UI::Graphic)
protected:
    void OnPopulateMesh(Engine::UI::VertexHelper& vh) override;
};

}  // namespace Quillmoor
