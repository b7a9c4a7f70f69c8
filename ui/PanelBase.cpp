/*
 * Opens and closes a panel by switching its object's active state, and fits its rect from a
 * routine that Start launches. A destroying close goes through the UI manager when there is one,
 * so the panel also leaves the manager's list; the close callbacks run last, onClose before
 * onComplete.
 */
#include "ui/PanelBase.h"

#include "engine/core/GameObject.h"
#include "engine/reflect/FieldCodec.h"
#include "engine/routine/Routines.h"
#include "engine/ui/CanvasGroup.h"
#include "ui/UIManager.h"

namespace Quillmoor {

void PanelBase::Awake() {
    _myTransform = transform();
    _myRectTransform = dynamic_cast<Engine::RectTransform*>(transform());
    _myCanvasGroup = GetComponent<Engine::UI::CanvasGroup>();
}

void PanelBase::Start() { Engine::Routines::Start(this, StartRoutine()); }

Engine::Routine PanelBase::StartRoutine() {
    if (!_myRectTransform) _myRectTransform = dynamic_cast<Engine::RectTransform*>(transform());
    if (_myRectTransform) {
        _myRectTransform->SetAnchoredPosition(Engine::Vector2(0.0f, 0.0f));
        // A zero size delta gives the parent's size only if the anchors span the parent; they are
        // not set here, so the template must stretch them.
        _myRectTransform->SetSizeDelta(Engine::Vector2(0.0f, 0.0f));
    }
    co_return;
}

void PanelBase::Open() { gameObject()->SetActive(true); }

void PanelBase::OpenImmediate() { Open(); }

namespace {
void DestroyThroughManager(PanelBase* panel) {
    if (UIManager* ui = UIManager::instance())
        ui->DestroyPanel(panel);
    else
        Engine::Object::Destroy(panel->gameObject());
}
}  // namespace

void PanelBase::Close(bool isDestroy, std::function<void()> onComplete) {
    gameObject()->SetActive(false);
    if (isDestroy) DestroyThroughManager(this);
    if (onClose) onClose();
    if (onComplete) onComplete();
}

void PanelBase::CloseImmediate(bool isDestroy) {
    gameObject()->SetActive(false);
    if (isDestroy) DestroyThroughManager(this);
    if (onClose) onClose();
}

void PanelBase::DeclareFields(Engine::FieldList<PanelBase>& f) {
    f.Add("priority", &PanelBase::priority);
}

}  // namespace Quillmoor
