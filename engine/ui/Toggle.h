#pragma once
#include "engine/reflect/EnumNames.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/core/Ref.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace Engine::UI {

class Graphic;
class ToggleGroup;

// An on/off control flipped by a tap. Its graphic (a check mark) is shown
// while on. In a group, turning one toggle on turns the group's others off.
class Toggle : public Selectable, public IPointerClickHandler {
    ENGINE_COMPONENT(Toggle, Selectable)

public:
    enum class ToggleTransition { None, Fade };
    friend ENGINE_ENUM_NAMES(ToggleTransition, {ToggleTransition::None, "None"}, {ToggleTransition::Fade, "Fade"})

    bool isOn() const { return _isOn; }
    // Raises onValueChanged when the value changed.
    void SetIsOn(bool on) { Set(on, true); }
    void SetIsOnWithoutNotify(bool on) { Set(on, false); }

    // Shown while on. Not owned.
    Graphic* graphic() const { return _graphic.get(); }
    void SetGraphic(Graphic* graphic);
    ToggleTransition toggleTransition() const { return _toggleTransition; }
    void SetToggleTransition(ToggleTransition t);
    ToggleGroup* group() const { return _group.get(); }
    void SetGroup(ToggleGroup* group);

    UIEvent<bool>& onValueChanged() { return _onValueChanged; }

    void OnPointerClick(PointerEventData& eventData) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class ToggleGroup;
    void Set(bool on, bool notify);
    void PlayEffect(bool instant);

    bool _isOn = false;
    Ref<Graphic> _graphic;
    ToggleTransition _toggleTransition = ToggleTransition::Fade;
    Ref<ToggleGroup> _group;
    UIEvent<bool> _onValueChanged;

    static void DeclareFields(FieldList<Toggle>& f);
};

}  // namespace Engine::UI
