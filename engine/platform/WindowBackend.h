#pragma once
#include <memory>

namespace Engine {

class FrameBackend;
struct SdlBackendOptions;

// A window with a GL context, made by whichever device layer the program
// links: the SDL window for the programs players run, or, in the
// simulation-only slice (no window system, GPU or sound device), an error
// that says to run headless. Callers that only run headless never call it.
std::unique_ptr<FrameBackend> MakeWindowBackend(const SdlBackendOptions& options);

// Whether the program links the device layer (window, GPU, sound device,
// system fonts): false in the simulation-only slice, which asks none of them.
bool DeviceLayerLinked();

}  // namespace Engine
