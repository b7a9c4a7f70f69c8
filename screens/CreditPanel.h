#pragma once
#include <functional>

#include "engine/core/Ref.h"
#include "engine/reflect/FieldList.h"
#include "engine/tween/Tween.h"
#include "ui/ButtonBase.h"
#include "ui/PanelBase.h"
#include "ui/UIManager.h"

namespace Vornik {

// The credits sheet. Its content lives entirely in its template; the panel
// only slides it in and out with a paper sound, holding the interface lock
// while it moves so that no press lands on a sheet in motion.
class CreditPanel : public Quillmoor::PanelBase {
    ENGINE_COMPONENT(CreditPanel, Quillmoor::PanelBase)
public:
    static constexpr float kDuration = 0.25f;
    static constexpr float kOffset = 32.0f;

    void Setup();
    void Open() override;
    // Closes (and destroys, when asked) only once the sheet has slid out.
    void Close(bool isDestroy, std::function<void()> onComplete = nullptr) override;

    Quillmoor::ButtonBase* closeButton() const { return _closeButton.get(); }

protected:
    void OnDestroy() override;

private:
    void Lock();
    void Unlock();
    void SetAlpha(float alpha);
    void SetY(float y);
    void KillTweens();

    Engine::Ref<Quillmoor::ButtonBase> _closeButton;
    Engine::Tween _fadeTween;
    Engine::Tween _moveTween;
    // Set while this panel holds the interface lock, so that the lock goes
    // back to the manager that gave it even if the sheet dies mid-slide.
    Engine::Ref<Quillmoor::UIManager> _lockedUi;

    static void DeclareFields(Engine::FieldList<CreditPanel>& f) { f.Add("_closeButton", &CreditPanel::_closeButton); }
};

}  // namespace Vornik
