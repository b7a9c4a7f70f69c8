/*
 * Flips an on/off value from taps or code, fades its graphic to match and works with a group that
 * limits how many may be on. Taps and both setters go through Set, which settles the value with
 * the group before the fade and the event. Group membership follows the enabled state: OnEnable
 * registers, OnDisable unregisters.
 */
#include "engine/ui/Toggle.h"

#include <stdexcept>

#include "engine/reflect/FieldCodec.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ToggleGroup.h"

namespace Engine::UI {

void Toggle::DeclareFields(FieldList<Toggle>& f) {
    f.Add("_isOn", &Toggle::_isOn)
        .Add("_graphic", &Toggle::_graphic)
        .Add("_toggleTransition", &Toggle::_toggleTransition)
        .Add("_group", &Toggle::_group);
}

namespace {
constexpr float kFadeSeconds = 0.1f;
}

void Toggle::SetGraphic(Graphic* graphic) {
    _graphic = graphic;
    PlayEffect(true);
}

void Toggle::SetToggleTransition(ToggleTransition t) {
    if (t != ToggleTransition::None && t != ToggleTransition::Fade)
        throw std::invalid_argument("Toggle: unknown transition");
    _toggleTransition = t;
}

void Toggle::SetGroup(ToggleGroup* group) {
    if (ToggleGroup* old = _group.get()) old->UnregisterToggle(this);
    _group = group;
    // A disabled toggle only stores the group; OnEnable registers it later.
    if (group && isActiveAndEnabled()) {
        group->RegisterToggle(this);
        if (_isOn) group->NotifyToggleOn(this);
    }
}

void Toggle::Set(bool on, bool notify) {
    bool before = _isOn;
    // Written before the group is asked: AnyTogglesOn must not count this toggle's old value, and
    // toggles that NotifyToggleOn switches off must find this one on, or they would turn
    // themselves back on.
    _isOn = on;
    ToggleGroup* g = _group.get();
    if (g && g->isActiveAndEnabled() && isActiveAndEnabled()) {
        // The last toggle on in a group that must keep one stays on.
        if (_isOn || (!g->AnyTogglesOn() && !g->allowSwitchOff())) {
            _isOn = true;
            g->NotifyToggleOn(this, notify);
        }
    }
    // Tapping the only lit toggle of a group without allowSwitchOff goes true, false, true, so it
    // ends here with no fade and no event.
    if (_isOn == before) return;
    PlayEffect(_toggleTransition == ToggleTransition::None);
    if (notify) _onValueChanged.Invoke(_isOn);
}

void Toggle::PlayEffect(bool instant) {
    if (Graphic* g = _graphic.get()) g->CrossFadeAlpha(_isOn ? 1.0f : 0.0f, instant ? 0.0f : kFadeSeconds, true);
}

void Toggle::OnPointerClick(PointerEventData& eventData) {
    if (eventData.button() != PointerEventData::InputButton::Left) return;
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    SetIsOn(!_isOn);
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    if (ToggleGroup* g = _group.get()) {
        g->RegisterToggle(this);
        if (_isOn && g->isActiveAndEnabled()) g->NotifyToggleOn(this);
    }
    PlayEffect(true);
}

void Toggle::OnDisable() {
    if (ToggleGroup* g = _group.get()) g->UnregisterToggle(this);
    Selectable::OnDisable();
}

}  // namespace Engine::UI
