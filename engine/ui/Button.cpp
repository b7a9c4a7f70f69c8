/*
 * Raises onClick for left clicks, dropping them while the button is inactive or not interactable.
 */
#include "engine/ui/Button.h"

namespace Engine::UI {

void Button::OnPointerClick(PointerEventData& eventData) {
    if (eventData.button() != PointerEventData::InputButton::Left) return;
    Press();
}

void Button::Press() {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    _onClick.Invoke();
}

}  // namespace Engine::UI
