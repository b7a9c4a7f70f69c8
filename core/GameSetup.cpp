#include "core/GameSetup.h"

#include "core/FrameworkSetup.h"
#include "core/Main.h"
#include "engine/platform/EngineSetup.h"
#include "engine/reflect/TypeRegistry.h"

namespace Vornik {

void GameSetup::RegisterAll() {
    Engine::EngineSetup::RegisterAll();
    Quillmoor::FrameworkSetup::RegisterAll();

    Engine::TypeRegistry::Register<Main>();
}

}  // namespace Vornik
