#include "core/GameSetup.h"

#include "core/FrameworkSetup.h"
#include "core/Main.h"
#include "engine/platform/EngineSetup.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/RenderAssets.h"
#include "screens/LeaderboardPanel.h"
#include "screens/ResultPanel.h"
#include "screens/TitlePanel.h"
#include "services/Leaderboard.h"

namespace Vornik {

void GameSetup::RegisterAll() {
    Engine::EngineSetup::RegisterAll();
    Quillmoor::FrameworkSetup::RegisterAll();
    // The scene's meshes, materials and sprites are read with the scene,
    // before any camera exists, also in runs without a window.
    Engine::RenderAssets::RegisterLoaders();

    Engine::TypeRegistry::Register<Main>();

    Engine::TypeRegistry::Register<TitlePanel>();
    Engine::TypeRegistry::Register<ResultPanel>();
    Engine::TypeRegistry::Register<LeaderboardPanel>();
    Engine::TypeRegistry::Register<Leaderboard>();
}

}  // namespace Vornik
