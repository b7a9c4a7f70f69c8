#include "template/MiniGameMainStateTitle.h"

#include "engine/reflect/FieldCodec.h"
#include "services/SystemUtility.h"

namespace Quillmoor {

void MiniGameMainStateTitle::OnClickPrivacyPolicy() { SystemUtility::OpenURL(_siteUrl + kPrivacyPolicyPath); }

void MiniGameMainStateTitle::DeclareFields(Engine::FieldList<MiniGameMainStateTitle>& f) {
    f.Add("_siteUrl", &MiniGameMainStateTitle::_siteUrl);
}

}  // namespace Quillmoor
