#pragma once
#include <vector>

#include "engine/reflect/FieldList.h"

namespace Vornik {

// One stack of tiles: tile type ids from the bottom (index 0) to the top.
struct KawaraSetData {
    ENGINE_RECORD(KawaraSetData)
    int id = 0;
    std::vector<int> kawaraIds;

    static void DeclareFields(Engine::FieldList<KawaraSetData>& f);
};

}  // namespace Vornik
