/*
 * Stores the flag before telling the World; setting the same value does nothing.
 */
#include "engine/core/Behaviour.h"

#include "engine/core/World.h"

namespace Engine {

void Behaviour::SetEnabled(bool enabled) {
    if (_enabled == enabled) return;
    _enabled = enabled;
    World::Get().SetEnabled(this, enabled);
}

}  // namespace Engine
