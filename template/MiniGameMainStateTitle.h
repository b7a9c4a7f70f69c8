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
    void OnClickStart() {}
    void OnClickSkipStart() {}
    void OnClickCredit() {}
    void OnClickOption() {}
    // Opens the maker's privacy-policy page on the site of the link settings.
    void OnClickPrivacyPolicy();

    static void DeclareFields(Engine::FieldList<MiniGameMainStateTitle>&) {}
};

}  // namespace Quillmoor
