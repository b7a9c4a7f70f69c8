/*
 * Hands the interface's component types to the type registry, one call per type, behind a run-once
 * flag. A new component type needs its header included here and its own Register line. Graphic
 * comes ahead of Text, and Selectable ahead of Toggle, which derive from them.
 */
#include "engine/ui/UITypes.h"

#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"

namespace Engine::UI {

void RegisterUITypes() {
    static bool done = false;
    if (done) return;
    // Raised before the first registration, so even a call made while registering is under way
    // returns at once.
    done = true;
    TypeRegistry::Register<Canvas>();
    TypeRegistry::Register<CanvasScaler>();
    TypeRegistry::Register<CanvasGroup>();
    TypeRegistry::Register<GraphicRaycaster>();
    TypeRegistry::Register<RectMask2D>();
    TypeRegistry::Register<Graphic>();
    TypeRegistry::Register<Image>();
    TypeRegistry::Register<RawImage>();
    TypeRegistry::Register<Text>();
    TypeRegistry::Register<EventSystem>();
    TypeRegistry::Register<Selectable>();
    TypeRegistry::Register<Button>();
    TypeRegistry::Register<Slider>();
    TypeRegistry::Register<Toggle>();
    TypeRegistry::Register<ToggleGroup>();
}

}  // namespace Engine::UI
