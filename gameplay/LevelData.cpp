/*
 * Pairs every field of a level with a text key, through member pointers.
 */
#include "gameplay/LevelData.h"

#include "engine/reflect/FieldCodec.h"

namespace Vornik {

void LevelData::DeclareFields(Engine::FieldList<LevelData>& f) {
    // The keys are separate strings: renaming a member leaves its key as it was.
    f.Add("id", &LevelData::id)
        .Add("score", &LevelData::score)
        .Add("kawaraSetIds", &LevelData::kawaraSetIds)
        .Add("clearExp", &LevelData::clearExp)
        .Add("nextId", &LevelData::nextId)
        .Add("levelName", &LevelData::levelName)
        .Add("yellowKawaraNum", &LevelData::yellowKawaraNum)
        .Add("yellowKawaraScore", &LevelData::yellowKawaraScore);
}

}  // namespace Vornik
