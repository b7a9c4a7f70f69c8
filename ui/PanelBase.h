#pragma once
#include <functional>

#include "core/UIBehaviourBase.h"
#include "engine/reflect/FieldList.h"
#include "engine/routine/Routine.h"

namespace Engine::UI {
class CanvasGroup;
}

namespace Quillmoor {

// The base of every screen-sized piece of interface. The UI manager creates
// panels from templates and orders them by priority; a panel stretches itself
// over its canvas on its first frame, opens by becoming active and closes by
// becoming inactive, announcing each close through onClose. Animated panels
// override Open and Close and call these once their animation is done.
class PanelBase : public UIBehaviourBase {
    ENGINE_COMPONENT(PanelBase, UIBehaviourBase)
public:
    int Priority() const { return priority; }

    virtual void Open();
    virtual void OpenImmediate();
    virtual void CloseImmediate(bool isDestroy);
    virtual void Close(bool isDestroy, std::function<void()> onComplete = nullptr);

    // Invoked each time the panel closes, after any destruction was requested.
    std::function<void()> onClose;

    // The back key (Escape, a phone's back key) reached this panel, the
    // topmost open one (UIManager::HandleBackKey). True when the panel took
    // it: closed itself, went back a step, or keeps it from the panels
    // below; false hands it on to them. The base takes nothing.
    virtual bool OnBackKey() { return false; }

protected:
    // Caches the transforms and the canvas group itself: derived panels that
    // override it call it first.
    void Awake() override;
    void Start() override;
    void OnDestroy() override {}

    // The first-frame work; it finishes without waiting in the base.
    virtual Engine::Routine StartRoutine();

    Engine::UI::CanvasGroup* _myCanvasGroup = nullptr;

private:
    int priority = 0;

    static void DeclareFields(Engine::FieldList<PanelBase>& f);
};

}  // namespace Quillmoor
