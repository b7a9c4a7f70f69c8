#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace Vornik {

// Plays a recorded run back with the game's own simulation, headless, and
// says what it reached: the mode and board of the game it played and the
// score its result state was given. Nothing in the verdict comes from the
// run's own claims: a run that does not reach a result has none.
class RunVerifier {
public:
    struct Limits {
        // Compressed size of a submitted run.
        std::size_t maxRunBytes = 256u * 1024u;
        // Seconds of recorded (unscaled) time per mode, by GameMode value:
        // the clock and the bonuses, the approach and the start delay, and
        // the end of the game with its conversation, with room for a player
        // who reads slowly.
        double maxSeconds[3] = {240.0, 360.0, 3600.0};
        // A frame rate no honest display reaches: more frames than this per
        // recorded second is a run made to cost time.
        double maxFramesPerSecond = 250.0;
    };

    struct Verdict {
        bool ok = false;
        // When not ok: "malformed", "too long", "wrong version", "no result".
        std::string reason;
        std::string detail;
        int mode = -1;
        int board = -1;
        int score = 0;
        // Recorded frames played up to the result.
        std::size_t frames = 0;
        std::string version;
        // The one JSON line the verifier program prints.
        std::string ToJson() const;
    };

    struct Options {
        Limits limits;
        // Where the simulation may keep its save data for the run (it is
        // never the player's); empty: a private folder made and removed here.
        std::string saveDirectory;
        // A trace file of the playback ("-" for standard output), for comparing
        // it with the trace of the game that was recorded.
        std::string tracePath;
    };

    // Plays one run. Leaves the engine's world reset, so it can be called again.
    static Verdict Verify(std::span<const std::uint8_t> run, const Options& options);
    static Verdict Verify(std::span<const std::uint8_t> run) { return Verify(run, Options{}); }

    // The game version this build verifies (runs of any other are refused).
    static std::string Version();
};

}  // namespace Vornik
