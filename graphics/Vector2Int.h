#pragma once
#include "engine/reflect/FieldList.h"

namespace Quillmoor {

// A point or size in whole numbers (grid nodes, pixel sizes).
struct Vector2Int {
    ENGINE_RECORD(Vector2Int)
    static void DeclareFields(Engine::FieldList<Vector2Int>& f);

    int x = 0;
    int y = 0;
    friend bool operator==(const Vector2Int&, const Vector2Int&) = default;
};

}  // namespace Quillmoor
