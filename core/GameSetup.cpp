#include "core/GameSetup.h"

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
    RegisterGameplayTypes();
    RegisterScreenTypes();
}

}  // namespace Vornik
