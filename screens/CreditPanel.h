#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/RectTransform.h"
#include "engine/core/Ref.h"
#include "engine/reflect/FieldList.h"
#include "engine/tween/Tween.h"
#include "engine/ui/EventHandlers.h"
#include "ui/ButtonBase.h"
#include "ui/PanelBase.h"
#include "ui/UIManager.h"
#include "ui/UiTextBase.h"

namespace Vornik {

// The credits sheet. It slides in and out with a paper sound, holding the
// interface lock while it moves so that no press lands on a sheet in motion.
// Its texts are kept in content files (the notices change without touching
// the layout): each label of the scrolling area is filled from its file, the
// labels are stacked top to bottom, and a drag on the sheet moves them within
// their length.
class CreditPanel : public Quillmoor::PanelBase, public Engine::UI::IDragHandler {
    ENGINE_COMPONENT(CreditPanel, Quillmoor::PanelBase)
public:
    static constexpr float kDuration = 0.25f;
    static constexpr float kOffset = 32.0f;

    void Setup();
    void Open() override;
    // Closes (and destroys, when asked) only once the sheet has slid out.
    void Close(bool isDestroy, std::function<void()> onComplete = nullptr) override;
    // The back key closes the credits, as their close button does.
    bool OnBackKey() override;

    Quillmoor::ButtonBase* closeButton() const { return _closeButton.get(); }

    // Fills the labels from their files and stacks them again.
    void LayoutTexts();
    // Moves the texts by `dy` canvas units (positive: further down the texts).
    void ScrollBy(float dy);
    float scrollPosition() const;
    // How far the texts can move: their height beyond the scrolling area's.
    float maxScroll() const;
    Engine::RectTransform* scrollContent() const { return _scrollContent.get(); }
    const std::vector<Engine::Ref<Quillmoor::UiTextBase>>& creditTexts() const { return _creditTexts; }

    void OnDrag(Engine::UI::PointerEventData& eventData) override;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void Lock();
    void Unlock();
    void SetAlpha(float alpha);
    void SetY(float y);
    void KillTweens();

    Engine::RectTransform* ScrollArea() const;

    Engine::Ref<Quillmoor::ButtonBase> _closeButton;
    // The scrolling area's content: its parent is the visible area.
    Engine::Ref<Engine::RectTransform> _scrollContent;
    std::vector<Engine::Ref<Quillmoor::UiTextBase>> _creditTexts;
    // Content paths of the label texts, one per label; an empty or missing
    // one leaves its label as authored.
    std::vector<std::string> _creditTextPaths;
    float _creditTextSpacing = 40.0f;
    Engine::Tween _fadeTween;
    Engine::Tween _moveTween;
    // Set while this panel holds the interface lock, so that the lock goes
    // back to the manager that gave it even if the sheet dies mid-slide.
    Engine::Ref<Quillmoor::UIManager> _lockedUi;

    static void DeclareFields(Engine::FieldList<CreditPanel>& f);
};

}  // namespace Vornik
