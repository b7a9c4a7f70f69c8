/*
 * Enters the interface components into the engine's type registry in one call: the engine's own
 * first, then the groups that have their own registration functions, then the classes listed here
 * one by one.
 */
#include "ui/UITypes.h"

#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/UITypes.h"
#include "ui/ButtonBase.h"
#include "ui/DialogContentsBase.h"
#include "ui/DialogPanel.h"
#include "ui/FadePanel.h"
#include "ui/Fader.h"
#include "ui/GraphicCast.h"
#include "ui/ImageBase.h"
#include "ui/InputLockBehaviour.h"
#include "ui/PanelBase.h"
#include "ui/RawImageBase.h"
#include "ui/SafeAreaSizeFitter.h"
#include "ui/ToggleBase.h"
#include "ui/UIManager.h"
#include "ui/UiTextBase.h"

namespace Quillmoor {

void RegisterUITypes() {
    Engine::UI::RegisterUITypes();
    RegisterInputTypes();
    // Covers UiTextBase, TextBase and WorldTextBase, which is why those three are absent from the
    // list below; a new text component belongs in that function.
    RegisterTextTypes();
    RegisterSafeAreaTypes();
    Engine::TypeRegistry::Register<UIManager>();
    Engine::TypeRegistry::Register<PanelBase>();
    Engine::TypeRegistry::Register<FadePanel>();
    Engine::TypeRegistry::Register<Fader>();
    Engine::TypeRegistry::Register<ButtonBase>();
    Engine::TypeRegistry::Register<GraphicCast>();
    Engine::TypeRegistry::Register<ImageBase>();
    Engine::TypeRegistry::Register<ToggleBase>();
    Engine::TypeRegistry::Register<RawImageBase>();
    Engine::TypeRegistry::Register<DialogPanel>();
    Engine::TypeRegistry::Register<DialogContentsBase>();
}

}  // namespace Quillmoor
