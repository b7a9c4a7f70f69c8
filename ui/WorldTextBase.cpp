#include "ui/WorldTextBase.h"

#include "engine/reflect/FieldCodec.h"
#include "ui/TextData.h"

namespace Quillmoor {

void WorldTextBase::Awake() {
    TextMesh::Awake();
    UpdateTextFromTextData();
}

void WorldTextBase::UpdateTextFromTextData() {
    const std::string& localized = TextData::Get(_textKey);
    if (localized.empty() || localized == text()) return;
    SetText(localized);
    // Built now, also when inactive, so the mesh shows the new text before the first frame.
    Rebuild();
}

void WorldTextBase::DeclareFields(Engine::FieldList<WorldTextBase>& f) {
    f.Add("_textKey", &WorldTextBase::_textKey);
}

}  // namespace Quillmoor
