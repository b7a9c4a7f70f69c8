/*
 * Builds the privacy-policy address from the environment on each call and hands addresses to
 * UrlOpener, which refuses anything but http and https.
 */
#include "services/SystemUtility.h"

#include <cstdlib>

#include "engine/core/Log.h"
#include "services/UrlOpener.h"

namespace Quillmoor {

void SystemUtility::OpenURL(const std::string& url) { UrlOpener::Open(url); }

std::string SystemUtility::PrivacyPolicyUrl() {
    const char* site = std::getenv("VORNIK_SITE_URL");
    if (site == nullptr || *site == '\0') return {};
    // Trailing slashes are cut so that the join has exactly one: "host//" gives
    // "host/PrivacyPolicy/top.html".
    std::string base = site;
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base + "/PrivacyPolicy/top.html";
}

void SystemUtility::OpenPrivacyPolicy() {
    std::string url = PrivacyPolicyUrl();
    if (url.empty()) {
        Engine::Log::Warning("Privacy policy address is not configured (VORNIK_SITE_URL)");
        return;
    }
    OpenURL(url);
}

char16_t SystemUtility::ValidateInput(const std::u16string&, int, char16_t addedChar) {
    // Explicit ranges keep the result independent of the locale; accented letters are dropped.
    bool letter = (addedChar >= u'a' && addedChar <= u'z') || (addedChar >= u'A' && addedChar <= u'Z');
    bool digit = addedChar >= u'0' && addedChar <= u'9';
    return letter || digit ? addedChar : u'\0';
}

}  // namespace Quillmoor
