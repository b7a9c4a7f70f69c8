/*
 * Lists the toggles that registered themselves and switches the others off when one reports itself
 * on. It does so through Toggle::Set, which in turn queries this group, so the two must be changed
 * together.
 */
#include "engine/ui/ToggleGroup.h"

#include <algorithm>

#include "engine/reflect/FieldCodec.h"
#include "engine/ui/Toggle.h"

namespace Engine::UI {

void ToggleGroup::DeclareFields(FieldList<ToggleGroup>& f) {
    f.Add("_allowSwitchOff", &ToggleGroup::_allowSwitchOff);
}

void ToggleGroup::RegisterToggle(Toggle* toggle) {
    if (toggle && std::find(_toggles.begin(), _toggles.end(), toggle) == _toggles.end()) _toggles.push_back(toggle);
}

void ToggleGroup::UnregisterToggle(Toggle* toggle) { std::erase(_toggles, toggle); }

void ToggleGroup::NotifyToggleOn(Toggle* toggle, bool sendCallback) {
    // Iterates over a copy, since a toggle's listeners may enable, disable or regroup toggles and
    // so change _toggles; IsAlive skips those destroyed meanwhile.
    std::vector<Toggle*> others = _toggles;
    for (Toggle* t : others) {
        if (t == toggle || !IsAlive(t)) continue;
        if (sendCallback)
            t->SetIsOn(false);
        else
            t->SetIsOnWithoutNotify(false);
    }
}

bool ToggleGroup::AnyTogglesOn() const { return GetFirstActiveToggle() != nullptr; }

Toggle* ToggleGroup::GetFirstActiveToggle() const {
    for (Toggle* t : _toggles)
        if (t->isOn()) return t;
    return nullptr;
}

void ToggleGroup::SetAllTogglesOff(bool sendCallback) {
    bool old = _allowSwitchOff;
    // Without this, the last toggle going off would find none on and Toggle::Set would switch it
    // back on.
    _allowSwitchOff = true;
    std::vector<Toggle*> all = _toggles;
    for (Toggle* t : all) {
        if (sendCallback)
            t->SetIsOn(false);
        else
            t->SetIsOnWithoutNotify(false);
    }
    _allowSwitchOff = old;
}

void ToggleGroup::OnDestroy() {
    for (Toggle* t : _toggles) t->_group = nullptr;
    _toggles.clear();
}

}  // namespace Engine::UI
