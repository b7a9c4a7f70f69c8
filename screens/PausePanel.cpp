#include "screens/PausePanel.h"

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

}  // namespace Vornik
