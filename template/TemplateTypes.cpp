/*
 * Enters the template's scene controller and its four states into the engine's type registry, one
 * call per class; a state class added to the template needs its own call here.
 */
#include "template/TemplateTypes.h"

#include "engine/reflect/TypeRegistry.h"
#include "template/MainStatePlaying.h"
#include "template/MiniGameMain.h"
#include "template/MiniGameMainStateResult.h"
#include "template/MiniGameMainStateTitle.h"
#include "template/MiniGameMainStateTutorial.h"

namespace Quillmoor {

void RegisterTemplateTypes() {
    Engine::TypeRegistry::Register<MiniGameMain>();
    Engine::TypeRegistry::Register<MiniGameMainStateTitle>();
    Engine::TypeRegistry::Register<MainStatePlaying>();
    Engine::TypeRegistry::Register<MiniGameMainStateResult>();
    Engine::TypeRegistry::Register<MiniGameMainStateTutorial>();
}

}  // namespace Quillmoor
