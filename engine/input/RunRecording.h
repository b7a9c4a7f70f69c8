#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace Engine {

// One recorded game, exactly: how it began (the seed of the shared random
// generator, the mode, the language, the screen, what was held down), and for
// every frame after that its time step and the input the platform gave it.
// Played back with the same build it gives the same frames, so a score can be
// checked by playing its run again. The byte layout is in docs/RUN_FORMAT.md.
class RunRecording {
public:
    // The run version: one number for the byte layout and the simulation
    // together. It goes up whenever either changes so that an older run would
    // be read or played differently; a verifier plays runs of its own version
    // only, and says which that is.
    static constexpr std::uint16_t kVersion = 1;
    static constexpr char kMagic[4] = {'V', 'R', 'U', 'N'};

    // Why a run cannot be read: the verifier's machine-readable reasons.
    enum class Problem { Malformed, TooLong, WrongVersion };
    class Error : public std::runtime_error {
    public:
        Error(Problem problem, const std::string& detail) : std::runtime_error(detail), _problem(problem) {}
        Problem problem() const { return _problem; }

    private:
        Problem _problem;
    };
    static const char* ProblemName(Problem problem);

    // Limits a reader applies before and while it inflates: a run is never
    // larger than this, so a hostile one cannot make the reader allocate more.
    struct Limits {
        std::size_t maxCompressedBytes = 1u << 20;
        std::size_t maxRawBytes = 16u << 20;
        std::size_t maxFrames = 2'000'000;
        // A platform delivers a few events a frame; a mouse reporting at 1 kHz
        // through the longest frame a backend makes (1/3 s) stays far below this.
        std::size_t maxEventsPerFrame = 1024;
        // Frame times no platform gives: a display faster than 1 kHz, or a
        // step longer than the longest a backend makes (1 s headless).
        float minFrameSeconds = 1.0f / 1000.0f;
        float maxFrameSeconds = 1.0f;
    };

    // What happened to the input in one frame, in arrival order.
    enum class EventKind : std::uint8_t {
        PointerDown = 0,
        PointerUp = 1,
        PointerMove = 2,
        KeyDown = 3,
        KeyUp = 4,
        // The drawable size or safe area changed before this frame: x, y are
        // the size, rect the safe area.
        Screen = 5,
    };
    struct Event {
        EventKind kind = EventKind::PointerMove;
        std::uint8_t id = 0;  // pointer id, or the key's KeyCode value
        float x = 0.0f, y = 0.0f;
        float rect[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        bool operator==(const Event&) const = default;
    };
    struct Frame {
        float dt = 0.0f;  // unscaled seconds
        std::uint32_t firstEvent = 0;
        std::uint32_t eventCount = 0;
        bool operator==(const Frame&) const = default;
    };

    // How the run began. The game version is the build that recorded it
    // ("1.0.0"), for people; the run version above is what playback relies on.
    std::string gameVersion;
    std::uint32_t seed = 0;
    std::uint8_t mode = 0;
    // The level the game began at (the game's own numbering).
    std::uint8_t level = 0;
    // The frame stage in which the game entered play (FrameStage value).
    std::uint8_t startStage = 0;
    std::string language;
    int screenWidth = 0, screenHeight = 0;
    bool hasSafeArea = false;
    float safeArea[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // Keys (KeyCode values) and the primary pointer held down when play began.
    std::vector<std::uint8_t> heldKeys;
    bool pointerHeld = false;
    float pointerX = 0.0f, pointerY = 0.0f;

    std::vector<Frame> frames;
    std::vector<Event> events;

    // What the recording game reached after its last frame: its result and
    // score. A verifier compares it with the score its own playback reaches.
    bool hasResult = false;
    std::int64_t score = 0;

    // Seconds of unscaled time the recorded frames add up to.
    double Duration() const;
    std::span<const Event> EventsOf(const Frame& frame) const {
        return std::span<const Event>(events).subspan(frame.firstEvent, frame.eventCount);
    }

    // The compressed bytes of the whole run.
    std::vector<std::uint8_t> Encode() const;
    // Throws Error for anything that is not a complete, well-formed run of
    // this format within `limits`.
    static RunRecording Decode(std::span<const std::uint8_t> bytes, const Limits& limits);
    static RunRecording Decode(std::span<const std::uint8_t> bytes) { return Decode(bytes, Limits{}); }
    // The parts of the uncompressed body, for the recorder, which writes the
    // frames itself into a buffer of its own: the header (how the run began),
    // the end (after the last frame) and the compressed whole with its prefix.
    static void EncodeHeader(const RunRecording& run, std::vector<std::uint8_t>& out);
    static void EncodeEnd(std::size_t frameCount, bool hasResult, std::int64_t score, std::vector<std::uint8_t>& out);
    static std::vector<std::uint8_t> Compress(std::span<const std::uint8_t> body);
    // The run version of an encoded run, read from its prefix without
    // inflating it; nothing when the bytes are no run.
    static std::optional<std::uint16_t> VersionOf(std::span<const std::uint8_t> bytes);

    bool operator==(const RunRecording&) const = default;
};

}  // namespace Engine
