/*
 * Registers both coordinates under their names, x before y.
 */
#include "graphics/Vector2Int.h"

#include "engine/reflect/FieldCodec.h"

namespace Quillmoor {

void Vector2Int::DeclareFields(Engine::FieldList<Vector2Int>& f) {
    f.Add("x", &Vector2Int::x).Add("y", &Vector2Int::y);
}

}  // namespace Quillmoor
