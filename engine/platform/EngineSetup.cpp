/*
 * Gathers the registration of engine types and asset loaders into one call, so a program can make
 * them all known before it loads content that names them.
 */
#include "engine/platform/EngineSetup.h"

#include "engine/audio/AudioAssets.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/RenderTypes.h"
#include "engine/sequencer/PlayableDirector.h"
#include "engine/text/TextAssets.h"
#include "engine/ui/UITypes.h"

namespace Engine {

void EngineSetup::RegisterAll() {
    RegisterEngineTypes();
    RegisterPhysicsTypes();
    RegisterRenderTypes();
    TypeRegistry::Register<PlayableDirector>();
    UI::RegisterUITypes();
    AudioAssets::RegisterLoaders();
    TextAssets::RegisterLoaders();
}

}  // namespace Engine
