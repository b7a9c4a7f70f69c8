/*
 * Registers the lock and input manager component types once; a static flag makes later calls
 * return early.
 */
#include "ui/InputLockBehaviour.h"

#include "engine/reflect/TypeRegistry.h"
#include "ui/InputManager.h"

namespace Quillmoor {

void RegisterInputTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    Engine::TypeRegistry::Register<InputLockBehaviour>();
    Engine::TypeRegistry::Register<InputManager>();
}

}  // namespace Quillmoor
