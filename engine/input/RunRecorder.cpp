/*
 * Writes a game's time steps and input into one reserved byte buffer while it is played, then
 * turns them into a compressed run. BeginRun writes the header, a hook on the Input stage has
 * RecordFrame append the frames that follow, and EndRun adds the end, compresses the body and
 * hands it to the callback. They share the one State behind S(). Frames are written here byte by
 * byte, so their layout must stay the same as the one RunRecording's Encode writes and its Decode
 * reads.
 */
#include "engine/input/RunRecorder.h"

#include "engine/core/BitCast.h"
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/RunRecording.h"
#include "engine/platform/Application.h"
#include "engine/platform/Screen.h"

namespace Engine {

namespace {

struct ScreenState {
    int width = 0, height = 0;
    Rect safe;
    bool operator==(const ScreenState& o) const {
        return width == o.width && height == o.height && safe.x == o.safe.x && safe.y == o.safe.y &&
               safe.width == o.safe.width && safe.height == o.safe.height;
    }
};

ScreenState CurrentScreen() { return {Screen::width(), Screen::height(), Screen::safeArea()}; }

// Exact comparison is meant: a 1920 by 1080 screen with the area 0, 0, 1920, 1080 counts as full,
// and the four floats are then left out of the run.
bool IsFullScreen(const ScreenState& s) {
    return s.safe.x == 0.0f && s.safe.y == 0.0f && s.safe.width == static_cast<float>(s.width) &&
           s.safe.height == static_cast<float>(s.height);
}

struct State {
    bool installed = false;
    int hook = 0;
    std::size_t capacity = 0;
    // The uncompressed body of the run being recorded: header, then frames.
    std::vector<std::uint8_t> body;
    bool recording = false;
    bool overflowed = false;
    std::int64_t beganAt = -1;
    std::size_t frames = 0;
    float lastDt = -1.0f;
    ScreenState screen;
    std::vector<std::uint8_t> lastRun;
    std::function<void(std::span<const std::uint8_t>)> onFinished;
    const RunRecording* playback = nullptr;
    bool playbackMatches = false;
};

State& S() {
    static State state;
    return state;
}

// Appends without ever growing the buffer: callers checked the room first.
void U8(std::uint8_t v) { S().body.push_back(v); }
void U32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) U8(static_cast<std::uint8_t>(v >> (8 * i)));
}
void F32(float v) { U32(BitCast<std::uint32_t>(v)); }
// Seven bits a byte, lowest first, with the top bit set while more follow: 300 becomes 0xAC 0x02.
// A 64-bit value takes at most ten bytes, which is the 10 in the size limits below.
void Var(std::uint64_t v) {
    while (v >= 0x80) {
        U8(static_cast<std::uint8_t>(v | 0x80));
        v >>= 7;
    }
    U8(static_cast<std::uint8_t>(v));
}

// The most bytes a frame with these events can take.
constexpr std::size_t kFrameHeadBytes = 1 + 10 + 4;
constexpr std::size_t kPointerBytes = 1 + 1 + 8;
constexpr std::size_t kKeyBytes = 2;
// Kind, width and height, flag, four floats. Three varint bytes hold a side up to 2,097,151.
constexpr std::size_t kScreenBytes = 1 + 3 + 3 + 1 + 16;
// End marker, frame count, result flag and score, the last three at their longest: 22 bytes.
constexpr std::size_t kEndBytes = 1 + 10 + 1 + 10;

}  // namespace

// The reserve never shrinks the buffer, so a later, smaller capacity only lowers the limit
// RecordFrame checks. The hook is added once, however often this is called, or each frame would be
// recorded twice.
void RunRecorder::Install(std::size_t capacityBytes) {
    State& s = S();
    s.capacity = capacityBytes;
    s.body.reserve(capacityBytes);
    if (s.installed) return;
    s.installed = true;
    // After the Input stage has applied the frame's input, before anything reads it.
    s.hook = World::Get().AddStageHook(FrameStage::Input, [] { RecordFrame(); });
}

// The hook goes first, while its id is still known. The reset then also drops the callback, the
// playback and the last finished run, not just the recording.
void RunRecorder::Uninstall() {
    State& s = S();
    if (s.installed) World::Get().RemoveStageHook(s.hook);
    s = State{};
}

bool RunRecorder::installed() { return S().installed; }
bool RunRecorder::recording() { return S().recording; }
bool RunRecorder::overflowed() { return S().overflowed; }
std::size_t RunRecorder::frames() { return S().frames; }
const std::vector<std::uint8_t>& RunRecorder::lastRun() { return S().lastRun; }
std::int64_t RunRecorder::beganAtFrame() { return S().beganAt; }
bool RunRecorder::playbackBeganAsRecorded() { return S().playbackMatches; }

void RunRecorder::SetOnFinished(std::function<void(std::span<const std::uint8_t>)> onFinished) {
    S().onFinished = std::move(onFinished);
}

// Keeps the pointer, not a copy: the run must outlive every BeginRun that may read it. Null ends
// the playback.
void RunRecorder::SetPlayback(const RunRecording* run) {
    State& s = S();
    s.playback = run;
    s.playbackMatches = false;
    s.beganAt = -1;
}

std::uint32_t RunRecorder::BeginRun(int mode, int level, std::string_view language) {
    State& s = S();
    // Set on each path, with or without a recorder, because beganAtFrame reports it during a
    // playback too.
    s.beganAt = Time::frameCount();
    if (s.playback) {
        s.playbackMatches = mode == s.playback->mode && level == s.playback->level;
        Random::InitState(s.playback->seed);
        return s.playback->seed;
    }
    // Drawn from the running generator, so a seeded headless session stays
    // repeatable while every game gets a seed of its own.
    const std::uint32_t seed = Random::NextUInt();
    Random::InitState(seed);
    if (!s.installed) return seed;

    RunRecording header;
    header.gameVersion = Application::version();
    header.seed = seed;
    header.mode = static_cast<std::uint8_t>(mode);
    header.level = static_cast<std::uint8_t>(level);
    header.startStage = static_cast<std::uint8_t>(World::Get().stage());
    header.language = std::string(language);
    s.screen = CurrentScreen();
    header.screenWidth = s.screen.width;
    header.screenHeight = s.screen.height;
    header.hasSafeArea = !IsFullScreen(s.screen);
    header.safeArea[0] = s.screen.safe.x;
    header.safeArea[1] = s.screen.safe.y;
    header.safeArea[2] = s.screen.safe.width;
    header.safeArea[3] = s.screen.safe.height;
    // Starts at 1 because Decode refuses key 0.
    for (int k = 1; k < static_cast<int>(KeyCode::Count); ++k)
        if (Input::GetKey(static_cast<KeyCode>(k))) header.heldKeys.push_back(static_cast<std::uint8_t>(k));
    header.pointerHeld = Input::GetMouseButton(0);
    header.pointerX = Input::mousePosition().x;
    header.pointerY = Input::mousePosition().y;

    // Clearing keeps the reserved memory, so a new run reuses the buffer made at Install.
    s.body.clear();
    RunRecording::EncodeHeader(header, s.body);
    s.recording = true;
    s.overflowed = false;
    s.frames = 0;
    // No real time step is negative, so the first frame differs from this and writes its own step.
    // Decode refuses a run whose first frame has none.
    s.lastDt = -1.0f;
    return seed;
}

void RunRecorder::RecordFrame() {
    State& s = S();
    // The frame play began in was under way already: its input is not the run's.
    if (!s.recording || Time::frameCount() <= s.beganAt) return;
    const auto& pointers = Input::pointerEvents();
    const auto& keys = Input::keyChanges();
    const ScreenState screen = CurrentScreen();
    const bool screenChanged = !(screen == s.screen);
    const std::size_t events = pointers.size() + keys.size() + (screenChanged ? 1 : 0);
    // An upper bound, worked out before anything is written, so a frame goes in whole or not at
    // all. Two pointer events and one key need at most 15 + 20 + 2 + 22 = 59 bytes.
    const std::size_t need = kFrameHeadBytes + pointers.size() * kPointerBytes + keys.size() * kKeyBytes +
                             (screenChanged ? kScreenBytes : 0) + kEndBytes;
    if (s.body.size() + need > s.capacity) {
        // Growing the buffer mid-game would allocate in a frame; a run this
        // long is past every verifier's limit anyway.
        s.recording = false;
        s.overflowed = true;
        s.body.clear();
        Log::Warning("The run is too long to record: it will not be kept");
        return;
    }
    const float dt = Time::unscaledDeltaTime();
    // Compares the bits, not the values, so playback gets exactly the step that was played; at a
    // steady frame rate the step is written once and then left out.
    const bool newDt = BitCast<std::uint32_t>(dt) != BitCast<std::uint32_t>(s.lastDt);
    s.lastDt = dt;
    // Six bits hold the count, and 63 says that the real one follows as a varint. With a new step
    // and 2 events the head is 1 | 2 << 1 = 5; the largest is 127, which leaves bit 7 to the end
    // marker.
    const std::size_t count = events < 63 ? events : 63;
    U8(static_cast<std::uint8_t>((newDt ? 1 : 0) | (count << 1)));
    if (count == 63) Var(events);
    if (newDt) F32(dt);
    // The screen change comes before the frame's other events, so playback has the new size before
    // it meets positions measured on it.
    if (screenChanged) {
        s.screen = screen;
        const bool safe = !IsFullScreen(screen);
        U8(static_cast<std::uint8_t>(RunRecording::EventKind::Screen));
        Var(static_cast<std::uint64_t>(screen.width));
        Var(static_cast<std::uint64_t>(screen.height));
        U8(safe ? 1 : 0);
        if (safe) {
            F32(screen.safe.x);
            F32(screen.safe.y);
            F32(screen.safe.width);
            F32(screen.safe.height);
        }
    }
    for (const PointerEvent& e : pointers) {
        U8(static_cast<std::uint8_t>(e.phase == PointerPhase::Down ? RunRecording::EventKind::PointerDown
                                     : e.phase == PointerPhase::Up ? RunRecording::EventKind::PointerUp
                                                                   : RunRecording::EventKind::PointerMove));
        // The id has one byte in the run, so ids outside 0 to 255 are clamped rather than wrapped
        // onto another pointer's.
        U8(static_cast<std::uint8_t>(e.pointerId < 0 ? 0 : e.pointerId > 255 ? 255 : e.pointerId));
        F32(e.position.x);
        F32(e.position.y);
    }
    for (const Input::KeyChange& k : keys) {
        U8(static_cast<std::uint8_t>(k.held ? RunRecording::EventKind::KeyDown : RunRecording::EventKind::KeyUp));
        U8(static_cast<std::uint8_t>(k.key));
    }
    ++s.frames;
}

// Does nothing after an overflow or an abandoned run, so lastRun then still holds the previous
// finished one. The callback is given a view of lastRun, which the next finished run replaces: it
// must copy what it wants to keep.
void RunRecorder::EndRun(std::int64_t score) {
    State& s = S();
    if (!s.recording) return;
    s.recording = false;
    // Room for the end was kept free by every frame (kEndBytes).
    RunRecording::EncodeEnd(s.frames, true, score, s.body);
    s.lastRun = RunRecording::Compress(s.body);
    s.body.clear();
    if (s.onFinished) s.onFinished(s.lastRun);
}

void RunRecorder::AbandonRun() {
    State& s = S();
    s.recording = false;
    s.body.clear();
}

}  // namespace Engine
