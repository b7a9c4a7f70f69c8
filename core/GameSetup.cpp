/*
 * Fills the type registry in layers, framework before game: two core components are registered
 * here directly, the gameplay and screen types through functions of their own.
 */
#include "core/GameSetup.h"

#include "core/AppLifecycle.h"
#include "core/FrameworkSetup.h"
#include "core/Main.h"
#include "engine/reflect/TypeRegistry.h"
#include "gameplay/GameplayTypes.h"
#include "screens/ScreenTypes.h"

namespace Vornik {

void GameSetup::RegisterAll() {
    // The framework's registration brings the engine's along.
    Quillmoor::FrameworkSetup::RegisterAll();
    Engine::TypeRegistry::Register<Main>();
    Engine::TypeRegistry::Register<AppLifecycle>();
    RegisterGameplayTypes();
    RegisterScreenTypes();
}

}  // namespace Vornik
