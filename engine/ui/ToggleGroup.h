#pragma once
#include "engine/reflect/TypeInfo.h"
#include <vector>

#include "engine/core/Behaviour.h"

namespace Engine::UI {

class Toggle;

// Keeps at most one of its toggles on (exactly one unless allowSwitchOff).
class ToggleGroup : public Behaviour {
    ENGINE_COMPONENT(ToggleGroup, Behaviour)

public:
    bool allowSwitchOff() const { return _allowSwitchOff; }
    void SetAllowSwitchOff(bool on) { _allowSwitchOff = on; }

    // Turns every other toggle of the group off.
    void NotifyToggleOn(Toggle* toggle, bool sendCallback = true);
    bool AnyTogglesOn() const;
    Toggle* GetFirstActiveToggle() const;
    void SetAllTogglesOff(bool sendCallback = true);

    void RegisterToggle(Toggle* toggle);
    void UnregisterToggle(Toggle* toggle);
    const std::vector<Toggle*>& toggles() const { return _toggles; }

protected:
    void OnDestroy() override;

private:
    std::vector<Toggle*> _toggles;
    bool _allowSwitchOff = false;

    static void DeclareFields(FieldList<ToggleGroup>& f);
};

}  // namespace Engine::UI
