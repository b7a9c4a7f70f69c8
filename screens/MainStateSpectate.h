#pragma once
#include <functional>
#include <string>

#include "core/Main.h"
#include "core/StateBehavior.h"

namespace Vornik {

// Watching a recorded run: the game itself, in its own view (the dojo, the
// student, the tiles, the HUD, the master and the gauge), driven by the
// recorded frames and inputs exactly as the verifier plays them, with the
// player's name and score and a close button over it. The watched game is
// nobody's: it unlocks nothing, sets no best, queues no submission and records
// no run of its own, and the player's save data stays as it was.
class MainStateSpectate : public Quillmoor::DesignPattern::StateBehavior<Main> {
    ENGINE_COMPONENT(MainStateSpectate, Quillmoor::DesignPattern::StateBehaviourBase)
public:
    // Plays `run` (the recording's bytes as the server stores them) with
    // `playerName` and `score` on screen. `onClosed` is called once the player
    // has closed the spectator (mid-run, or after the run has ended), when
    // the game is back at the title with nothing of the watched game left. A
    // run that cannot be played is said so on screen and closes the same way.
    static void Open(std::string run, std::string playerName, double score, std::function<void()> onClosed);
};

}  // namespace Vornik
