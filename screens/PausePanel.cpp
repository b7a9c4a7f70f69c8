#include "screens/PausePanel.h"

#include "engine/reflect/FieldCodec.h"

namespace Vornik {

void PausePanel::Setup() {
    // The handlers read the callbacks when pressed, so they may be set after this.
    if (_resumeButton)
        _resumeButton->SetOnClick([this] {
            if (onClickResume) onClickResume();
        });
    if (_titleButton)
        _titleButton->SetOnClick([this] {
            if (onClickTitle) onClickTitle();
        });
}

bool PausePanel::OnBackKey() {
    if (onClickResume) onClickResume();
    return true;
}

void PausePanel::DeclareFields(Engine::FieldList<PausePanel>& f) {
    f.Add("_resumeButton", &PausePanel::_resumeButton).Add("_titleButton", &PausePanel::_titleButton);
}

}  // namespace Vornik
