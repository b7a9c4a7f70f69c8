#include "screens/LoadingPanel.h"

#include "engine/core/Time.h"
#include "engine/reflect/FieldCodec.h"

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

void LoadingPanel::DeclareFields(Engine::FieldList<LoadingPanel>& f) {
    f.Add("_loadingText", &LoadingPanel::_loadingText)
        .Add("_kawaras", &LoadingPanel::_kawaras)
        .Add("_dotCount", &LoadingPanel::_dotCount)
        .Add("_timer", &LoadingPanel::_timer);
}

}  // namespace Vornik
