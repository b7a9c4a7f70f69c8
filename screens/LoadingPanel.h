#pragma once
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/reflect/FieldList.h"
#include "ui/PanelBase.h"
#include "ui/UiTextBase.h"

namespace Vornik {

// The waiting indicator of start-up: three tile icons that appear one after
// another, one more every 0.2 s, then back to one.
class LoadingPanel : public Quillmoor::PanelBase {
    ENGINE_COMPONENT(LoadingPanel, Quillmoor::PanelBase)
public:
    static constexpr float kStep = 0.2f;

    int dotCount() const { return _dotCount; }
    float timer() const { return _timer; }
    Quillmoor::UiTextBase* loadingText() const { return _loadingText.get(); }
    const std::vector<Engine::Ref<Engine::GameObject>>& kawaras() const { return _kawaras; }

protected:
    void Update() override;

private:
    void ShowIcons();

    Engine::Ref<Quillmoor::UiTextBase> _loadingText;
    std::vector<Engine::Ref<Engine::GameObject>> _kawaras;
    // Runs 0, 1, 2 and back to 0; at 1, icons 0 and 1 are active and icon 2 is not.
    int _dotCount = 0;
    // Seconds left before the next step.
    float _timer = kStep;

    static void DeclareFields(Engine::FieldList<LoadingPanel>& f);
};

}  // namespace Vornik
