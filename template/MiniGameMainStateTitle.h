#pragma once
#include <string>

#include "engine/reflect/FieldList.h"
#include "template/MiniGameMain.h"

namespace Quillmoor {

// The template's title: the handlers a title screen would call. Only the
// privacy policy does anything; the rest is for the game built on it.
class MiniGameMainStateTitle : public MiniGameState {
    ENGINE_COMPONENT(MiniGameMainStateTitle, DesignPattern::StateBehaviourBase)
public:
    static constexpr const char* kPrivacyPolicyPath = "/PrivacyPolicy/top.html";

    void OnClickStart() {}
    void OnClickSkipStart() {}
    void OnClickCredit() {}
    void OnClickOption() {}
    // Opens the maker's privacy-policy page on `_siteUrl`.
    void OnClickPrivacyPolicy();

    const std::string& siteUrl() const { return _siteUrl; }
    void SetSiteUrl(std::string url) { _siteUrl = std::move(url); }

    static void DeclareFields(Engine::FieldList<MiniGameMainStateTitle>& f);

private:
    // The maker's web site, scheme and host; set on the scene.
    std::string _siteUrl = "https://quillmoor.example";
};

}  // namespace Quillmoor
