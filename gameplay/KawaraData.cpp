/*
 * Keeps the constant table of tile types and finds its rows by id; DeclareFields pairs each member
 * with a text key.
 */
#include "gameplay/KawaraData.h"

#include "engine/reflect/FieldCodec.h"

namespace Vornik {

// CrashKawara, FillPools and SetupShodan write these ids out as numbers, so renumbering a row
// means changing them too.
const std::vector<KawaraData> KawaraData::table = {
    {1, "Kawara01", 0.1f, Engine::Color(1.0f, 0.0f, 0.0f, 1.0f), false, "Crash0101", "Crash0101", {"KawaraMiss"}},
    {2, "Kawara02", 0.1f, Engine::Color(0.0f, 0.2f, 0.4f, 1.0f), true, "Crash0201", "Crash0202",
     {"Kawara01", "Kawara02"}},
    // The black tile takes twice as long to cut through.
    {3, "Kawara03", 0.2f, Engine::Color(0.0f, 0.0f, 0.0f, 1.0f), true, "Crash0201", "Crash0202",
     {"Kawara01", "Kawara02"}},
    {4, "Kawara04", 0.1f, Engine::Color(1.0f, 0.8f, 0.0f, 1.0f), true, "Crash0301", "Crash0302",
     {"Kawara01", "Kawara02"}},
};

const KawaraData* KawaraData::Find(int id) {
    // Bound by reference: the address returned is the table row's own, which outlives the call,
    // not that of a loop copy.
    for (const KawaraData& d : table)
        if (d.id == id) return &d;
    // BuildKawaras logs an unknown id and builds the stack without that tile.
    return nullptr;
}

void KawaraData::DeclareFields(Engine::FieldList<KawaraData>& f) {
    f.Add("id", &KawaraData::id)
        .Add("prefabName", &KawaraData::prefabName)
        .Add("time", &KawaraData::time)
        .Add("crashPartsColor", &KawaraData::crashPartsColor)
        .Add("isGood", &KawaraData::isGood)
        .Add("hitEffectSmallName", &KawaraData::hitEffectSmallName)
        .Add("hitEffectBigName", &KawaraData::hitEffectBigName)
        .Add("crashSeNames", &KawaraData::crashSeNames);
}

}  // namespace Vornik
