/*
 * Hands the title's privacy-policy click on to SystemUtility, keeping no state.
 */
#include "template/MiniGameMainStateTitle.h"

#include "services/SystemUtility.h"

namespace Quillmoor {

void MiniGameMainStateTitle::OnClickPrivacyPolicy() { SystemUtility::OpenPrivacyPolicy(); }

}  // namespace Quillmoor
