#pragma once
#include <functional>

#include "engine/core/Ref.h"
#include "engine/reflect/FieldList.h"
#include "ui/ButtonBase.h"
#include "ui/PanelBase.h"

namespace Vornik {

// The sheet over a paused game: resume, or leave the game for the title.
// It covers the whole screen, so that no press reaches the game under it,
// and reports its buttons through callbacks; the back key resumes.
class PausePanel : public Quillmoor::PanelBase {
    ENGINE_COMPONENT(PausePanel, Quillmoor::PanelBase)
public:
    std::function<void()> onClickResume;
    std::function<void()> onClickTitle;

    void Setup();
    bool OnBackKey() override;

    Quillmoor::ButtonBase* resumeButton() const { return _resumeButton.get(); }
    Quillmoor::ButtonBase* titleButton() const { return _titleButton.get(); }

private:
    Engine::Ref<Quillmoor::ButtonBase> _resumeButton;
    Engine::Ref<Quillmoor::ButtonBase> _titleButton;

    static void DeclareFields(Engine::FieldList<PausePanel>& f);
};

}  // namespace Vornik
