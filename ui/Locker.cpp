/*
 * Refuses to release a lock nobody holds, logging an error instead.
 */
#include "ui/Locker.h"

#include "engine/core/Log.h"

namespace Quillmoor {

void Locker::Unlock() {
    if (count == 0) {
        Engine::Log::Error("Already Unlock!");
        return;
    }
    --count;
}

}  // namespace Quillmoor
