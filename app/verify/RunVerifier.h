#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace Vornik {

// Plays a recorded run back with the game's own simulation, headless, and
// says what it reached: the mode and board of the game it played and the
// score its result state was given. The verdict's figures come from the
// playback, never from the run's own claims; the run's recorded score is
// only compared with them.
class RunVerifier {
public:
    struct Limits {
        // Compressed size of a submitted run.
        std::size_t maxRunBytes = 256u * 1024u;
        // Its uncompressed body: the recorder's own buffer, so no honest run is larger.
        std::size_t maxBodyBytes = 4u << 20;
        // Seconds of recorded (unscaled) time per mode, by GameMode value
        // (Choiwari, TimeAttack, Survival): the clock and the bonuses, the
        // approach and the start delay, and the end of the game with its
        // conversation, with room for a player who reads slowly. A Survival
        // game has no clock.
        double maxSeconds[3] = {240.0, 360.0, 3600.0};
        // A frame rate no honest display keeps up over a whole game: more
        // frames than this per recorded second is a run made to cost time.
        double maxFramesPerSecond = 250.0;
    };

    // The machine-readable reasons of a rejection.
    static constexpr const char* kMalformed = "malformed";
    static constexpr const char* kTooLong = "too long";
    static constexpr const char* kWrongVersion = "wrong version";
    static constexpr const char* kWrongMode = "wrong mode";
    static constexpr const char* kNoResult = "no result";
    static constexpr const char* kMismatch = "mismatch";
    // Not the run's fault: the verifier could not play it.
    static constexpr const char* kInternal = "internal";

    struct Verdict {
        bool ok = false;
        // When not ok: one of the reasons above, and what exactly.
        std::string error;
        std::string detail;
        // When ok: what the playback reached.
        int mode = -1;  // GameMode value
        int board = -1;
        std::int64_t score = 0;
        int level = 0;  // the level the game began at
        std::size_t frames = 0;
        double seconds = 0.0;  // recorded time the frames add up to
        std::string gameVersion;  // the build that recorded the run
        // The one JSON line the verifier program prints.
        std::string ToJson() const;
    };

    struct Options {
        Limits limits;
        // What the submitter claims; a playback that reaches another board or
        // score is rejected ("wrong mode", "mismatch"). Unset: not compared.
        std::optional<int> claimedBoard;
        std::optional<std::int64_t> claimedScore;
        // Where the simulation may keep its save data for the run (it is
        // never the player's); empty: a private folder made and removed here.
        std::string saveDirectory;
        // A trace file of the playback, for comparing it with the trace of
        // the game that was recorded.
        std::string tracePath;
        // Set (from a signal handler, say) to end the playback at the next
        // frame with "too long"; it then cleans up as after any verdict.
        const std::atomic<bool>* stop = nullptr;
    };

    // Plays one run. Leaves the engine's world reset, so it can be called again.
    static Verdict Verify(std::span<const std::uint8_t> run, const Options& options);
    static Verdict Verify(std::span<const std::uint8_t> run) { return Verify(run, Options{}); }

    // The run version this build plays (runs of any other are refused).
    static int RunVersion();
    // The build's game version ("1.0.0").
    static std::string GameVersion();
};

}  // namespace Vornik
