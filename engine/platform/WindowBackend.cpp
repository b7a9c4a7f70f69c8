/*
 * Binds the window factory to SdlBackend, whose constructor's exceptions pass through to the
 * caller.
 */
#include "engine/platform/WindowBackend.h"

#include "engine/platform/SdlBackend.h"

namespace Engine {

std::unique_ptr<FrameBackend> MakeWindowBackend(const SdlBackendOptions& options) {
    return std::make_unique<SdlBackend>(options);
}

bool DeviceLayerLinked() { return true; }

}  // namespace Engine
