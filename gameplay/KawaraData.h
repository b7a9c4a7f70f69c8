#pragma once
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/reflect/FieldList.h"

namespace Vornik {

// One tile type. The table of all types is fixed balance: stacks name their
// tiles by `id`.
struct KawaraData {
    ENGINE_RECORD(KawaraData)
    int id = 0;
    // The tile's template is "Prefabs/" + prefabName.
    std::string prefabName;
    // Seconds of chopping the tile absorbs before it breaks (its starting hit points).
    float time = 0.0f;
    Engine::Color crashPartsColor = Engine::Color::white();
    // False for the tiles that must stay whole (breaking one costs points).
    bool isGood = false;
    std::string hitEffectSmallName;
    // Played instead of the small effect for the lowest tiles of a stack.
    std::string hitEffectBigName;
    // One of these is played when the tile breaks.
    std::vector<std::string> crashSeNames;

    static void DeclareFields(Engine::FieldList<KawaraData>& f);

    // Red (1), blue (2), black (3) and yellow (4, bonus stacks only).
    static const std::vector<KawaraData> table;

    // The first type in `table` with this id; null when there is none.
    static const KawaraData* Find(int id);
};

}  // namespace Vornik
