/*
 * Turns pointer and selection events into one visual state and fades the target graphic to the
 * colour of that state. The event handlers record flags, EvaluateAndTransition derives a state
 * from them and from the interactable checks, remembers it as shown and passes it to the virtual
 * DoStateTransition. Update derives the state again to catch changes that come without an event.
 * Setters called while the control is inactive only store their value, and OnEnable shows the
 * result later.
 */
#include "engine/ui/Selectable.h"

#include <stdexcept>

#include "engine/reflect/FieldCodec.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

namespace Engine::UI {

void Selectable::DeclareFields(FieldList<Selectable>& f) {
    f.Add("_interactable", &Selectable::_interactable)
        .Add("_transition", &Selectable::_transition)
        .Add("_colors", &Selectable::_colors)
        .Add("_targetGraphic", &Selectable::_targetGraphic)
        .Add("_navigationMode", &Selectable::_navigationMode);
}

void Selectable::SetInteractable(bool on) {
    if (on == _interactable) return;
    _interactable = on;
    // A control that can no longer be used gives up the selection, but only if the event system
    // still names this object, so another object's selection is left alone.
    if (!on && _hasSelection)
        if (auto* es = EventSystem::current(); es && es->currentSelectedGameObject() == gameObject())
            es->SetSelectedGameObject(nullptr);
    if (isActiveAndEnabled()) EvaluateAndTransition(false);
}

void Selectable::SetTransition(Transition t) {
    if (t != Transition::None && t != Transition::ColorTint) throw std::invalid_argument("Selectable: unknown transition");
    _transition = t;
    if (isActiveAndEnabled()) EvaluateAndTransition(true);
}

void Selectable::SetColors(const ColorBlock& colors) {
    _colors = colors;
    if (isActiveAndEnabled()) EvaluateAndTransition(false);
}

void Selectable::SetTargetGraphic(Graphic* graphic) {
    _targetGraphic = graphic;
    // Remembers that a choice was made, even a null one: from here on Awake and DoStateTransition
    // no longer look for a graphic on the same object.
    _targetGraphicSet = true;
    if (isActiveAndEnabled()) EvaluateAndTransition(true);
}

bool Selectable::IsInteractable() const { return _interactable && CanvasGroup::AllowsInteraction(gameObject()); }

// The order of the tests is the priority. A selected control with the pointer over it and the
// button held is Pressed, on release it becomes Selected, and it is Highlighted only once it is no
// longer selected.
Selectable::SelectionState Selectable::currentSelectionState() const {
    if (!IsInteractable()) return SelectionState::Disabled;
    if (_isPointerDown) return SelectionState::Pressed;
    if (_hasSelection) return SelectionState::Selected;
    if (_isPointerInside) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::Select() {
    auto* es = EventSystem::current();
    if (!es || es->alreadySelecting()) return;
    es->SetSelectedGameObject(gameObject());
}

void Selectable::Awake() {
    if (!_targetGraphicSet && !_targetGraphic) _targetGraphic = GetComponent<Graphic>();
}

void Selectable::OnEnable() {
    _shown = false;
    EvaluateAndTransition(true);
}

// Hover, press and selection are forgotten here, so enabling the control again does not start from
// a stale flag.
void Selectable::OnDisable() {
    _isPointerInside = _isPointerDown = _hasSelection = false;
    _shown = false;
    // Leave the graphic untinted, as it looks without a control.
    if (_transition == Transition::ColorTint)
        if (Graphic* g = _targetGraphic.get()) g->CrossFadeColor(Color::white(), 0.0f, true);
}

void Selectable::Update() {
    // Acts only when the state differs from the one last shown, so a running fade is not started
    // afresh every frame.
    if (!_shown || currentSelectionState() != _shownState) EvaluateAndTransition(false);
}

void Selectable::EvaluateAndTransition(bool instant) {
    SelectionState s = currentSelectionState();
    // Recorded before the transition and even when nothing gets tinted, so that Update sees the
    // state as handled.
    _shown = true;
    _shownState = s;
    DoStateTransition(s, instant);
}

void Selectable::DoStateTransition(SelectionState state, bool instant) {
    if (_transition != Transition::ColorTint) return;
    // A graphic added after the control still becomes its default target.
    if (!_targetGraphicSet && !_targetGraphic) _targetGraphic = GetComponent<Graphic>();
    Graphic* g = _targetGraphic.get();
    if (!g) return;
    Color tint;
    switch (state) {
        case SelectionState::Normal: tint = _colors.normalColor; break;
        case SelectionState::Highlighted: tint = _colors.highlightedColor; break;
        case SelectionState::Pressed: tint = _colors.pressedColor; break;
        case SelectionState::Selected: tint = _colors.selectedColor; break;
        case SelectionState::Disabled: tint = _colors.disabledColor; break;
    }
    g->CrossFadeColor(tint * _colors.colorMultiplier, instant ? 0.0f : _colors.fadeDuration, true);
}

void Selectable::OnPointerEnter(PointerEventData&) {
    _isPointerInside = true;
    EvaluateAndTransition(false);
}

void Selectable::OnPointerExit(PointerEventData&) {
    _isPointerInside = false;
    EvaluateAndTransition(false);
}

void Selectable::OnPointerDown(PointerEventData& eventData) {
    if (eventData.button() != PointerEventData::InputButton::Left) return;
    // Selecting needs an interactable control, but the press below is recorded regardless;
    // currentSelectionState reports Disabled for as long as interaction is off.
    if (IsInteractable() && _navigationMode != NavigationMode::None)
        if (auto* es = EventSystem::current(); es && !es->alreadySelecting()) es->SetSelectedGameObject(gameObject());
    _isPointerDown = true;
    EvaluateAndTransition(false);
}

void Selectable::OnPointerUp(PointerEventData& eventData) {
    // Releasing another button must not end a press held with the left one.
    if (eventData.button() != PointerEventData::InputButton::Left) return;
    _isPointerDown = false;
    EvaluateAndTransition(false);
}

void Selectable::OnSelect(BaseEventData&) {
    _hasSelection = true;
    EvaluateAndTransition(false);
}

void Selectable::OnDeselect(BaseEventData&) {
    _hasSelection = false;
    EvaluateAndTransition(false);
}

}  // namespace Engine::UI
