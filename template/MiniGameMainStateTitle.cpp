/*
 * Joins address and path as they are, so `_siteUrl` needs no trailing slash.
 */
#include "template/MiniGameMainStateTitle.h"

#include "services/SystemUtility.h"

namespace Quillmoor {

void MiniGameMainStateTitle::OnClickPrivacyPolicy() { SystemUtility::OpenURL(_siteUrl + kPrivacyPolicyPath); }

}  // namespace Quillmoor
