#include "core/GameSetup.h"

#include "core/AppLifecycle.h"
#include "core/FrameworkSetup.h"
#include "core/Main.h"
#include "engine/platform/EngineSetup.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/RenderAssets.h"
#include "gameplay/Kawara.h"
#include "gameplay/KawaraBase.h"
#include "gameplay/MainStatePlaying.h"
#include "gameplay/Player.h"
#include "gameplay/PlayerIK.h"
#include "gameplay/PlayerIdleMotion.h"
#include "graphics/RadialLine.h"
#include "screens/CreditPanel.h"
#include "screens/GetScore.h"
#include "screens/LeaderboardPanel.h"
#include "screens/LoadingPanel.h"
#include "screens/MainStateResult.h"
#include "screens/MainStateTitle.h"
#include "screens/MainStateTutorial.h"
#include "screens/OptionPanel.h"
#include "screens/PausePanel.h"
#include "screens/PlayingPanel.h"
#include "screens/ResultPanel.h"
#include "screens/Roushi.h"
#include "screens/ShodanGauge.h"
#include "screens/TalkPanel.h"
#include "screens/TitlePanel.h"
#include "services/Leaderboard.h"
#include "ui/DialogContentsBase.h"
#include "ui/DialogPanel.h"

namespace Vornik {

void GameSetup::RegisterAll() {
    Engine::EngineSetup::RegisterAll();
    Quillmoor::FrameworkSetup::RegisterAll();
    // The scene's meshes, materials and sprites are read with the scene,
    // before any camera exists, also in runs without a window.
    Engine::RenderAssets::RegisterLoaders();

    // The scene controller and its states.
    Engine::TypeRegistry::Register<Main>();
    Engine::TypeRegistry::Register<AppLifecycle>();
    Engine::TypeRegistry::Register<MainStateTitle>();
    Engine::TypeRegistry::Register<MainStateTutorial>();
    Engine::TypeRegistry::Register<MainStatePlaying>();
    Engine::TypeRegistry::Register<MainStateResult>();

    // Tiles and the student.
    Engine::TypeRegistry::Register<Kawara>();
    Engine::TypeRegistry::Register<KawaraBase>();
    Engine::TypeRegistry::Register<Player>();
    Engine::TypeRegistry::Register<PlayerIK>();
    Engine::TypeRegistry::Register<PlayerIdleMotion>();
    Engine::TypeRegistry::Register<RadialLine>();

    // Panels and their parts.
    Engine::TypeRegistry::Register<TitlePanel>();
    Engine::TypeRegistry::Register<TalkPanel>();
    Engine::TypeRegistry::Register<PlayingPanel>();
    Engine::TypeRegistry::Register<ShodanGauge>();
    Engine::TypeRegistry::Register<Roushi>();
    Engine::TypeRegistry::Register<GetScore>();
    Engine::TypeRegistry::Register<ResultPanel>();
    Engine::TypeRegistry::Register<PausePanel>();
    Engine::TypeRegistry::Register<LeaderboardPanel>();
    Engine::TypeRegistry::Register<Leaderboard>();
    Engine::TypeRegistry::Register<OptionPanel>();
    Engine::TypeRegistry::Register<CreditPanel>();
    Engine::TypeRegistry::Register<LoadingPanel>();
    Engine::TypeRegistry::Register<Quillmoor::DialogPanel>();
    Engine::TypeRegistry::Register<Quillmoor::DialogContentsBase>();
}

}  // namespace Vornik
