#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

namespace Engine {

class RunRecording;

// Records each game exactly while it is played: the game calls BeginRun when
// play begins and EndRun when it reaches its result; in between, every frame's
// time step and input go into a buffer made once at Install, so a frame of
// play allocates nothing. The finished run (RunRecording's compressed bytes)
// is what a client submits and a verifier plays back.
//
// BeginRun also reseeds the shared random generator, whether or not a
// recorder is installed, so a game plays the same recorded or not. During a
// playback (SetPlayback) it takes the recorded seed instead of drawing one.
class RunRecorder {
public:
    // Room for the longest run a verifier accepts at a high frame rate.
    static constexpr std::size_t kDefaultCapacity = 4u << 20;

    // Adds the per-frame hook and makes the buffer; a second call only resizes it.
    static void Install(std::size_t capacityBytes = kDefaultCapacity);
    // Removes the hook and forgets any run.
    static void Uninstall();
    static bool installed();

    // Play begins, in mode `mode` at level `level` (the game's own numbering)
    // with the interface in `language`. Returns the seed the random generator
    // now has. A run that was still being recorded is dropped.
    static std::uint32_t BeginRun(int mode, int level, std::string_view language);
    // The game reached its result with `score`: the run is complete and encoded.
    static void EndRun(std::int64_t score);
    // The game was left without a result (the program is closing).
    static void AbandonRun();

    static bool recording();
    // The run outgrew the buffer and will not be kept.
    static bool overflowed();
    // Frames recorded so far in the current run.
    static std::size_t frames();
    // The compressed bytes of the last finished run; empty when none.
    static const std::vector<std::uint8_t>& lastRun();
    // Called with the bytes of each finished run (to write or send it).
    static void SetOnFinished(std::function<void(std::span<const std::uint8_t>)> onFinished);

    // While a playback is set, BeginRun reseeds with the run's seed and records nothing.
    static void SetPlayback(const RunRecording* run);
    // The frame count at which the current run began (-1 before any).
    static std::int64_t beganAtFrame();
    // During a playback: the game began its run in the mode and at the level
    // the recording says (false until it began).
    static bool playbackBeganAsRecorded();

private:
    static void RecordFrame();
};

}  // namespace Engine
