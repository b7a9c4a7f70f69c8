#pragma once
#include "engine/reflect/FieldList.h"
#include "engine/ui/Toggle.h"

namespace Quillmoor {

// The framework's toggle; templates name it where the game may later hook in.
class ToggleBase : public Engine::UI::Toggle {
    ENGINE_COMPONENT(ToggleBase, Engine::UI::Toggle)
};

}  // namespace Quillmoor
