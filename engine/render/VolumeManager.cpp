/*
 * Holds the one shared stack, built on the first stack() call.
 */
#include "engine/render/VolumeManager.h"

namespace Engine {

VolumeStack& VolumeManager::stack() {
    static VolumeStack s;
    return s;
}

}  // namespace Engine
