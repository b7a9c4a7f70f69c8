/*
 * Pairs both fields of a stack description with the text keys naming them.
 */
#include "gameplay/KawaraSetData.h"

#include "engine/reflect/FieldCodec.h"

namespace Vornik {

void KawaraSetData::DeclareFields(Engine::FieldList<KawaraSetData>& f) {
    f.Add("id", &KawaraSetData::id).Add("kawaraIds", &KawaraSetData::kawaraIds);
}

}  // namespace Vornik
