/*
 * Forwards addresses to UrlOpener, takes the privacy page's address from the current LinkSettings,
 * and filters typed characters for text fields.
 */
#include "services/SystemUtility.h"

#include "services/LinkSettings.h"
#include "services/UrlOpener.h"

namespace Quillmoor {

void SystemUtility::OpenURL(const std::string& url) { UrlOpener::Open(url); }

std::string SystemUtility::PrivacyPolicyUrl() { return LinkSettings::Current().PrivacyPolicyUrl(); }

void SystemUtility::OpenPrivacyPolicy() { OpenURL(PrivacyPolicyUrl()); }

char16_t SystemUtility::ValidateInput(const std::u16string&, int, char16_t addedChar) {
    // Comparing ranges directly keeps the result independent of the locale.
    bool letter = (addedChar >= u'a' && addedChar <= u'z') || (addedChar >= u'A' && addedChar <= u'Z');
    bool digit = addedChar >= u'0' && addedChar <= u'9';
    return letter || digit ? addedChar : u'\0';
}

}  // namespace Quillmoor
