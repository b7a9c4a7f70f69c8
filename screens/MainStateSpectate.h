#pragma once
#include <functional>
#include <string>

namespace Vornik {

// Plays a recorded run back in the game's own view, with the player's name
// and score on screen and a close button.
class MainStateSpectate {
public:
    // `run`: the run recording's bytes as the server stores them
    // (docs/RUN_FORMAT.md). `onClosed` is called when the viewer closes.
    static void Open(std::string run, std::string playerName, double score, std::function<void()> onClosed);
};

}  // namespace Vornik
