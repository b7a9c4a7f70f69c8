#pragma once
#include "engine/reflect/EnumNames.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/ui/ColorBlock.h"
#include "engine/ui/EventHandlers.h"

namespace Engine::UI {

class Graphic;

// Base of interactive controls: tracks whether a pointer is over it, pressing
// it, or whether it is selected, and tints its target graphic per state.
// Subclasses override the pointer hooks and call the base's to keep the state.
class Selectable : public Behaviour,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
    ENGINE_COMPONENT(Selectable, Behaviour)

public:
    enum class Transition { None, ColorTint };
    enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };
    // Whether a press selects the control in the event system.
    enum class NavigationMode { None, Automatic };
    friend ENGINE_ENUM_NAMES(Transition, {Transition::None, "None"}, {Transition::ColorTint, "ColorTint"})
    friend ENGINE_ENUM_NAMES(NavigationMode, {NavigationMode::None, "None"}, {NavigationMode::Automatic, "Automatic"})

    bool interactable() const { return _interactable; }
    void SetInteractable(bool on);
    Transition transition() const { return _transition; }
    void SetTransition(Transition t);
    const ColorBlock& colors() const { return _colors; }
    void SetColors(const ColorBlock& colors);
    // The graphic tinted by the transition. Defaults to a graphic on the same
    // object when none was set by the time the control wakes. Not owned.
    Graphic* targetGraphic() const { return _targetGraphic.get(); }
    void SetTargetGraphic(Graphic* graphic);
    NavigationMode navigationMode() const { return _navigationMode; }
    void SetNavigationMode(NavigationMode mode) { _navigationMode = mode; }

    // Interactable itself and allowed by every canvas group above it.
    bool IsInteractable() const;
    SelectionState currentSelectionState() const;
    bool isPointerInside() const { return _isPointerInside; }
    bool isPointerDown() const { return _isPointerDown; }
    bool hasSelection() const { return _hasSelection; }

    // Makes this the event system's selected object.
    void Select();

    void OnPointerEnter(PointerEventData& eventData) override;
    void OnPointerExit(PointerEventData& eventData) override;
    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnSelect(BaseEventData& eventData) override;
    void OnDeselect(BaseEventData& eventData) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    // Picks up state changes nothing announces (a canvas group turning off
    // interaction). Subclasses that override Awake, OnEnable, OnDisable or
    // Update call the base's.
    void Update() override;

    // Shows `state`; `instant` skips the fade.
    virtual void DoStateTransition(SelectionState state, bool instant);
    void EvaluateAndTransition(bool instant);

private:
    bool _interactable = true;
    Transition _transition = Transition::ColorTint;
    ColorBlock _colors;
    Ref<Graphic> _targetGraphic;
    bool _targetGraphicSet = false;
    NavigationMode _navigationMode = NavigationMode::Automatic;
    bool _isPointerInside = false;
    bool _isPointerDown = false;
    bool _hasSelection = false;
    bool _shown = false;
    SelectionState _shownState = SelectionState::Normal;

    static void DeclareFields(FieldList<Selectable>& f);
};

}  // namespace Engine::UI
