#pragma once
#include <cstddef>
#include <cstdint>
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
    // Version of the byte layout. A new layout gets a new number; the game's
    // own version (gameVersion) says which simulation the run belongs to.
    static constexpr std::uint8_t kFormatVersion = 1;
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
        std::size_t maxEventsPerFrame = 256;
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

    // How the run began.
    std::string gameVersion;
    std::uint32_t seed = 0;
    std::uint8_t mode = 0;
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
    // The uncompressed body (the part after the prefix), for the recorder,
    // which writes it frame by frame into a buffer of its own.
    static void EncodeHeader(const RunRecording& run, std::vector<std::uint8_t>& out);
    static std::vector<std::uint8_t> Compress(std::span<const std::uint8_t> body);

    bool operator==(const RunRecording&) const = default;
};

}  // namespace Engine
