/*
 * Hands seven component types to the engine's type registry, one static Register call each, and
 * keeps no state of its own; a further type joins them by adding its include and its own call.
 */
#include "gameplay/GameplayTypes.h"

#include "engine/reflect/TypeRegistry.h"
#include "gameplay/Kawara.h"
#include "gameplay/KawaraBase.h"
#include "gameplay/MainStatePlaying.h"
#include "gameplay/Player.h"
#include "gameplay/PlayerIK.h"
#include "gameplay/PlayerIdleMotion.h"
#include "graphics/RadialLine.h"

namespace Vornik {

void RegisterGameplayTypes() {
    Engine::TypeRegistry::Register<MainStatePlaying>();
    Engine::TypeRegistry::Register<Kawara>();
    Engine::TypeRegistry::Register<KawaraBase>();
    Engine::TypeRegistry::Register<Player>();
    Engine::TypeRegistry::Register<PlayerIK>();
    Engine::TypeRegistry::Register<PlayerIdleMotion>();
    Engine::TypeRegistry::Register<RadialLine>();
}

}  // namespace Vornik
