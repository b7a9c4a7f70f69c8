/*
 * Makes the module's component types known to the engine's type registry with one call. Each type
 * is registered through a template that needs its full definition, which is why the headers of all
 * the panels and states are included.
 */
#include "screens/ScreenTypes.h"

#include "engine/reflect/TypeRegistry.h"
#include "screens/CreditPanel.h"
#include "screens/GetScore.h"
#include "screens/LeaderboardPanel.h"
#include "screens/LoadingPanel.h"
#include "screens/MainStateResult.h"
#include "screens/MainStateWatch.h"
#include "screens/MainStateTitle.h"
#include "screens/MainStateTutorial.h"
#include "screens/OptionPanel.h"
#include "screens/PausePanel.h"
#include "screens/PlayingPanel.h"
#include "screens/ResultPanel.h"
#include "screens/Roushi.h"
#include "screens/ShodanGauge.h"
#include "screens/WatchPanel.h"
#include "screens/TalkPanel.h"
#include "screens/TitlePanel.h"
#include "services/Leaderboard.h"

namespace Vornik {

// Registers one type per line. A component added to this module needs its header above and its own
// line here; a type left out is not registered by this function.
void RegisterScreenTypes() {
    Engine::TypeRegistry::Register<MainStateTitle>();
    Engine::TypeRegistry::Register<MainStateTutorial>();
    Engine::TypeRegistry::Register<MainStateResult>();
    Engine::TypeRegistry::Register<MainStateWatch>();
    Engine::TypeRegistry::Register<WatchPanel>();
    Engine::TypeRegistry::Register<TitlePanel>();
    Engine::TypeRegistry::Register<TalkPanel>();
    Engine::TypeRegistry::Register<PlayingPanel>();
    Engine::TypeRegistry::Register<ShodanGauge>();
    Engine::TypeRegistry::Register<Roushi>();
    Engine::TypeRegistry::Register<GetScore>();
    Engine::TypeRegistry::Register<ResultPanel>();
    Engine::TypeRegistry::Register<PausePanel>();
    Engine::TypeRegistry::Register<LeaderboardPanel>();
    // This one comes from the services folder, not from screens, but it is registered along with
    // them.
    Engine::TypeRegistry::Register<Leaderboard>();
    Engine::TypeRegistry::Register<OptionPanel>();
    Engine::TypeRegistry::Register<CreditPanel>();
    Engine::TypeRegistry::Register<LoadingPanel>();
}

}  // namespace Vornik
