#include "screens/LoadingPanel.h"

#include "engine/core/Time.h"

namespace Vornik {

void LoadingPanel::Update() {
    _timer -= Engine::Time::deltaTime();
    if (_timer <= 0.0f) {
        // One step per frame at most, and a fresh step: a long frame (a
        // loading hitch) must not make the icons race to catch up.
        _dotCount = (_dotCount + 1) % 3;
        _timer = kStep;
    }
    ShowIcons();
}

void LoadingPanel::ShowIcons() {
    for (std::size_t i = 0; i < _kawaras.size(); ++i)
        if (Engine::GameObject* icon = _kawaras[i].get()) icon->SetActive(static_cast<int>(i) <= _dotCount);
}

}  // namespace Vornik
