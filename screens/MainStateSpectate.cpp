#include "screens/MainStateSpectate.h"

#include "engine/core/Log.h"

namespace Vornik {

// TEMPORARY: the spectator is built on its own branch; this body stands in
// for it until that lands, and goes with the merge.
void MainStateSpectate::Open(std::string run, std::string playerName, double score, std::function<void()> onClosed) {
    Engine::Log::Warning("watching runs is not built yet ({} bytes, {}, {})", run.size(), playerName, score);
    if (onClosed) onClosed();
}

}  // namespace Vornik
