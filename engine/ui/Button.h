#pragma once
#include "engine/reflect/TypeInfo.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace Engine::UI {

// A control that raises onClick when tapped: pressed and released over it.
class Button : public Selectable, public IPointerClickHandler {
    ENGINE_COMPONENT(Button, Selectable)

public:
    UIEvent<>& onClick() { return _onClick; }

    // Subclasses that delay or guard clicks override this and call Press()
    // (or this base) when the click should take effect.
    void OnPointerClick(PointerEventData& eventData) override;

protected:
    // Raises onClick when the button is active and interactable.
    void Press();

private:
    UIEvent<> _onClick;
};

}  // namespace Engine::UI
