#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/Main.h"
#include "core/StateBehavior.h"
#include "engine/core/Ref.h"
#include "gameplay/GameMode.h"

namespace Engine {
class RunRecording;
class RunWatchBackend;
}  // namespace Engine

namespace Vornik {

class WatchPanel;

// Watching a recorded run: the game itself, in its own view (the dojo, the
// student, the tiles, the HUD, the master and the gauge), driven by the
// recorded frames and inputs exactly as the verifier plays them, with the
// player's name and score and a close button over it. The watched game is
// nobody's: it unlocks nothing, sets no best, queues no submission and records
// no run of its own, and the player's save data stays as it was.
//
// The state is entered by Open; it starts the watched game (the play state,
// told it is watched) two frames later in the recorded stage of a frame, as a
// verifier does, and is entered again when that game reaches its result,
// which it shows instead of the result state. Closing goes to the title.
class MainStateWatch : public Quillmoor::DesignPattern::StateBehavior<Main> {
    ENGINE_COMPONENT(MainStateWatch, Quillmoor::DesignPattern::StateBehaviourBase)
public:
    // Plays `run` (the recording's bytes as the server stores them) with
    // `playerName` and `score` on screen. `onClosed` is called once the player
    // has closed the watch screen (mid-run, or after the run has ended), when
    // the game is back at the title with nothing of the watched game left. A
    // run that cannot be played is said so on screen and closes the same way.
    // Opening while another run is watched closes that one first. Without a
    // running game (no Main in a state yet) nothing opens: the error is
    // logged and `onClosed` is called at once.
    static void Open(std::string run, std::string playerName, double score, std::function<void()> onClosed);

    enum class Phase { Idle, Starting, Watching, Ended, Failed };

    // The limits a watched run is read with: those of the verifier.
    static constexpr std::size_t kMaxRunBytes = 256u * 1024u;
    static constexpr std::size_t kMaxBodyBytes = 4u << 20;
    static constexpr std::size_t kMaxFrames = 3600u * 250u;

    // The watched game reached its result (the play state calls it instead
    // of entering the result state).
    static void RunEnded(Main* owner, GameMode mode, int score, int blue, int red, int black, int yellow);

    // Ends the watching now, whatever its phase, and goes to the title.
    void Close();

    Phase phase() const { return _phase; }
    WatchPanel* panel() const { return _panel.get(); }
    // The text key of the message on screen (empty: none).
    const std::string& messageKey() const { return _messageKey; }
    // The watched run's frames played so far.
    std::size_t framesPlayed() const;
    // A run is being watched (its game may be the current state).
    static bool watching();

    void OnEnter() override;
    void OnExit() override;

    MainStateWatch();
    ~MainStateWatch() override;

protected:
    void OnDestroy() override;

private:
    struct Session;

    void Begin();
    void EnterPlay();
    void CheckProgress();
    void ShowEnd();
    // Shows why the run cannot be watched; the watch screen stays until closed.
    void Fail(const char* messageKey);
    // Puts the program's backend, the recorder and the clock back.
    void StopWatching();
    void ShowMessage(const char* key);

    Phase _phase = Phase::Idle;
    std::unique_ptr<Session> _session;
    Engine::Ref<WatchPanel> _panel;
    std::string _messageKey;
};

}  // namespace Vornik
