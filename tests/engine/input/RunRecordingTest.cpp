// The byte layout of a recorded run: what goes in comes out, and anything that
// is not a whole, plausible run is refused with its reason, before a hostile
// one can make the reader allocate or loop.
#include <gtest/gtest.h>

#include <zlib.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/RunRecorder.h"
#include "engine/input/RunRecording.h"
#include "engine/platform/Screen.h"

using Engine::RunRecording;
using Kind = RunRecording::EventKind;
using Bytes = std::vector<std::uint8_t>;

namespace {

RunRecording::Event Pointer(Kind kind, float x, float y, std::uint8_t id = 0) {
    RunRecording::Event e;
    e.kind = kind;
    e.id = id;
    e.x = x;
    e.y = y;
    return e;
}

RunRecording::Event Key(Kind kind, Engine::KeyCode key) {
    RunRecording::Event e;
    e.kind = kind;
    e.id = static_cast<std::uint8_t>(key);
    return e;
}

// A run with every kind of event, frame times that change and repeat, a
// frame with more events than fit in its head byte, and a negative score.
RunRecording Sample() {
    RunRecording run;
    run.gameVersion = "1.0.0";
    run.seed = 0xDEADBEEF;
    run.mode = 1;
    run.level = 1;
    run.startStage = 1;
    run.language = "ja";
    run.screenWidth = 1080;
    run.screenHeight = 1920;
    run.hasSafeArea = true;
    run.safeArea[0] = 0;
    run.safeArea[1] = 60;
    run.safeArea[2] = 1080;
    run.safeArea[3] = 1800;
    run.heldKeys = {static_cast<std::uint8_t>(Engine::KeyCode::LeftShift)};
    run.pointerHeld = true;
    run.pointerX = 540;
    run.pointerY = 960.5f;
    auto frame = [&](float dt, std::vector<RunRecording::Event> events) {
        RunRecording::Frame f;
        f.dt = dt;
        f.firstEvent = static_cast<std::uint32_t>(run.events.size());
        f.eventCount = static_cast<std::uint32_t>(events.size());
        run.events.insert(run.events.end(), events.begin(), events.end());
        run.frames.push_back(f);
    };
    frame(1.0f / 60, {});
    frame(1.0f / 60, {Pointer(Kind::PointerDown, 10, 20), Key(Kind::KeyDown, Engine::KeyCode::Space)});
    frame(1.0f / 30, {Pointer(Kind::PointerMove, 11.25f, -3, 2), Key(Kind::KeyUp, Engine::KeyCode::Space)});
    RunRecording::Event screen;
    screen.kind = Kind::Screen;
    screen.x = 1920;
    screen.y = 1080;
    screen.id = 1;
    screen.rect[0] = 44;
    screen.rect[2] = 1832;
    screen.rect[3] = 1080;
    frame(1.0f / 30, {screen, Pointer(Kind::PointerUp, 10, 20)});
    std::vector<RunRecording::Event> many(70, Pointer(Kind::PointerMove, 1, 2));
    frame(1.0f / 60, many);
    run.hasResult = true;
    run.score = -1500;
    return run;
}

// The body of an encoded run, and the run made again from an edited body.
Bytes Body(const Bytes& run) {
    const std::uint32_t length = run[6] | run[7] << 8 | run[8] << 16 | static_cast<std::uint32_t>(run[9]) << 24;
    Bytes body(length);
    uLongf size = length;
    EXPECT_EQ(uncompress(body.data(), &size, run.data() + 10, static_cast<uLong>(run.size() - 10)), Z_OK);
    return body;
}
Bytes WithBody(const Bytes& body) { return RunRecording::Compress(body); }

void ExpectRefused(const Bytes& bytes, RunRecording::Problem problem, const std::string& words,
                   const RunRecording::Limits& limits = {}) {
    try {
        RunRecording::Decode(bytes, limits);
        ADD_FAILURE() << "accepted; expected: " << words;
    } catch (const RunRecording::Error& e) {
        EXPECT_EQ(e.problem(), problem) << e.what();
        EXPECT_NE(std::string(e.what()).find(words), std::string::npos) << e.what();
    }
}

TEST(RunRecordingTest, ARunReadsBackAsItWasWritten) {
    const RunRecording run = Sample();
    const Bytes bytes = run.Encode();
    ASSERT_EQ(std::memcmp(bytes.data(), "VRUN", 4), 0);
    EXPECT_EQ(RunRecording::VersionOf(bytes), RunRecording::kVersion);
    const RunRecording back = RunRecording::Decode(bytes);
    EXPECT_EQ(back, run);
    EXPECT_EQ(back.EventsOf(back.frames[4]).size(), 70u);
    EXPECT_NEAR(back.Duration(), 3.0 / 60 + 2.0 / 30, 1e-6);
    // Encoding is a function of the run: the same run, the same bytes.
    EXPECT_EQ(back.Encode(), bytes);
}

TEST(RunRecordingTest, DamagedOrImplausibleRunsAreRefusedWithTheirReason) {
    const Bytes good = Sample().Encode();
    const Bytes body = Body(good);
    using P = RunRecording::Problem;
    struct Case {
        const char* name;
        Bytes bytes;
        P problem;
        const char* words;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}, P::Malformed, "not a recorded run"});
    cases.push_back({"text", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}, P::Malformed,
                     "not a recorded run"});
    {
        Bytes b = good;
        b[4] = 2;
        cases.push_back({"a later version", b, P::WrongVersion, "version 2"});
    }
    {
        Bytes b(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
        cases.push_back({"cut in half", b, P::Malformed, "damaged or cut short"});
    }
    {
        Bytes b = good;
        b.push_back(0);
        cases.push_back({"a byte after the stream", b, P::Malformed, "after the compressed body"});
    }
    {
        Bytes b = good;
        b[b.size() / 2] ^= 0x5A;
        cases.push_back({"a flipped byte", b, P::Malformed, ""});
    }
    {
        // The prefix says the body is longer than it is.
        Bytes b = good;
        b[6] = static_cast<std::uint8_t>(b[6] + 1);
        cases.push_back({"a longer stated length", b, P::Malformed, "shorter than its stated length"});
    }
    {
        Bytes b = good;
        b[9] = 0x7F;  // about two gigabytes
        cases.push_back({"a huge stated length", b, P::TooLong, "inflates to"});
    }
    {
        Bytes b(body.begin(), body.end() - 3);
        cases.push_back({"the body cut short", WithBody(b), P::Malformed, "the run ends inside"});
    }
    {
        Bytes b = body;
        b.push_back(7);
        cases.push_back({"a byte after the end", WithBody(b), P::Malformed, "bytes after the end"});
    }
    // The first frame's time step sits right after the header: find it by
    // encoding the header alone.
    Bytes header;
    RunRecording::EncodeHeader(Sample(), header);
    const std::size_t firstDt = header.size() + 1;
    auto withFirstDt = [&](float dt) {
        Bytes b = body;
        const auto bits = std::bit_cast<std::uint32_t>(dt);
        for (int i = 0; i < 4; ++i) b[firstDt + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(bits >> (8 * i));
        return WithBody(b);
    };
    cases.push_back({"a frame of 10 microseconds", withFirstDt(1e-5f), P::Malformed, "outside the"});
    cases.push_back({"a frame of five seconds", withFirstDt(5.0f), P::Malformed, "outside the"});
    cases.push_back({"a negative frame", withFirstDt(-1.0f / 60), P::Malformed, "outside the"});
    cases.push_back({"a frame of no number", withFirstDt(std::numeric_limits<float>::quiet_NaN()), P::Malformed,
                     "not a finite number"});
    {
        RunRecording r = Sample();
        r.events[1].id = 200;  // no such key
        cases.push_back({"an unknown key", r.Encode(), P::Malformed, "unknown key"});
    }
    {
        RunRecording r = Sample();
        r.events[0].x = 1e9f;
        cases.push_back({"a press far off the screen", r.Encode(), P::Malformed, "off any screen"});
    }
    {
        RunRecording r = Sample();
        r.screenWidth = 3;
        cases.push_back({"a screen of three pixels", r.Encode(), P::Malformed, "impossible screen size"});
    }
    {
        RunRecording r = Sample();
        r.gameVersion = "1.0\n";
        cases.push_back({"a control character in the version", r.Encode(), P::Malformed, "unprintable"});
    }
    {
        // The frame count after the end marker disagrees with the frames.
        Bytes b = body;
        const std::size_t count = b.size() - 1 - 2 - 1;  // count, result flag, zigzag score of two bytes
        ASSERT_EQ(b[count - 1], 0x80);
        b[count] = static_cast<std::uint8_t>(b[count] + 1);
        cases.push_back({"a wrong frame count", WithBody(b), P::Malformed, "frame count does not match"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectRefused(c.bytes, c.problem, c.words);
    }
}

TEST(RunRecordingTest, TheReaderStopsAtItsLimits) {
    const Bytes good = Sample().Encode();
    RunRecording::Limits small;
    small.maxCompressedBytes = good.size() - 1;
    ExpectRefused(good, RunRecording::Problem::TooLong, "bytes, more than the", small);
    RunRecording::Limits fewFrames;
    fewFrames.maxFrames = 3;
    ExpectRefused(good, RunRecording::Problem::TooLong, "more than 3 frames", fewFrames);
    RunRecording::Limits fewEvents;
    fewEvents.maxEventsPerFrame = 64;
    ExpectRefused(good, RunRecording::Problem::Malformed, "more than a platform delivers", fewEvents);

    // A body of zeros compresses a thousandfold: the stated length stops it
    // before anything is inflated.
    Bytes zeros(8u << 20, 0);
    RunRecording::Limits limits;
    limits.maxRawBytes = 1u << 20;
    ExpectRefused(RunRecording::Compress(zeros), RunRecording::Problem::TooLong, "inflates to", limits);
}

TEST(RunRecordingTest, RandomBytesNeverPassForARun) {
    // A seeded fuzz of the reader: garbage after a valid prefix, and single
    // bytes of a valid run changed. Nothing may crash or be accepted as
    // another run; the sanitizer build checks the memory use.
    const Bytes good = Sample().Encode();
    std::mt19937 random(12345);
    int refused = 0;
    for (int i = 0; i < 3000; ++i) {
        Bytes b = good;
        if (i % 2 == 0) {
            b.resize(10 + random() % 400);
            for (std::size_t k = 10; k < b.size(); ++k) b[k] = static_cast<std::uint8_t>(random());
        } else {
            b[random() % b.size()] = static_cast<std::uint8_t>(random());
        }
        try {
            const RunRecording r = RunRecording::Decode(b);
            // A change the checksum of the stream let through must still read
            // as a whole run of at most the original's size.
            EXPECT_LE(r.frames.size(), Sample().frames.size() + 1);
        } catch (const RunRecording::Error&) {
            ++refused;
        }
    }
    EXPECT_GT(refused, 2900);
}

// The recorder, in a world of its own: what the platform queued in each frame
// after the run began is what the run holds, with the frame's time step.
class RunRecorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::World::Reset();
        Engine::Screen::SetResolution(800, 600);
    }
    void TearDown() override {
        Engine::RunRecorder::Uninstall();
        Engine::World::Reset();
        Engine::Screen::Reset();
    }
};

TEST_F(RunRecorderTest, EachFrameAfterTheBeginningIsRecordedWithItsInputUntilTheResult) {
    using Engine::RunRecorder;
    RunRecorder::Install(1u << 16);
    std::vector<std::vector<std::uint8_t>> finished;
    RunRecorder::SetOnFinished([&](std::span<const std::uint8_t> run) { finished.emplace_back(run.begin(), run.end()); });
    Engine::World& world = Engine::World::Get();
    world.Step(1.0f / 60);
    Engine::Input::QueueKey(Engine::KeyCode::A, true);
    world.Step(1.0f / 60);  // held when the run begins
    const std::uint32_t seed = RunRecorder::BeginRun(2, 1, "en");
    EXPECT_TRUE(RunRecorder::recording());
    // Begun between frames: the next frame is the run's first.
    world.Step(1.0f / 60);
    Engine::Input::QueuePointer({0, Engine::PointerPhase::Down, Engine::Vector2(100, 200)});
    world.Step(1.0f / 50);
    Engine::Input::QueuePointer({0, Engine::PointerPhase::Up, Engine::Vector2(101, 201)});
    Engine::Input::QueueKey(Engine::KeyCode::A, false);
    Engine::Screen::SetResolution(600, 800);
    world.Step(1.0f / 50);
    RunRecorder::EndRun(4321);
    world.Step(1.0f / 60);  // after the result: not recorded
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0], RunRecorder::lastRun());

    const RunRecording run = RunRecording::Decode(finished[0]);
    EXPECT_EQ(run.seed, seed);
    EXPECT_EQ(run.mode, 2);
    EXPECT_EQ(run.level, 1);
    EXPECT_EQ(run.language, "en");
    EXPECT_EQ(run.screenWidth, 800);
    EXPECT_FALSE(run.hasSafeArea);
    EXPECT_EQ(run.heldKeys, (std::vector<std::uint8_t>{static_cast<std::uint8_t>(Engine::KeyCode::A)}));
    EXPECT_TRUE(run.hasResult);
    EXPECT_EQ(run.score, 4321);
    ASSERT_EQ(run.frames.size(), 3u);
    EXPECT_EQ(run.frames[0].dt, 1.0f / 60);
    EXPECT_EQ(run.frames[0].eventCount, 0u);
    EXPECT_EQ(run.frames[1].dt, 1.0f / 50);
    ASSERT_EQ(run.EventsOf(run.frames[1]).size(), 1u);
    EXPECT_EQ(run.EventsOf(run.frames[1])[0], Pointer(Kind::PointerDown, 100, 200));
    const auto last = run.EventsOf(run.frames[2]);
    ASSERT_EQ(last.size(), 3u);
    EXPECT_EQ(last[0].kind, Kind::Screen);
    EXPECT_EQ(last[0].x, 600);
    EXPECT_EQ(last[0].y, 800);
    EXPECT_EQ(last[1], Pointer(Kind::PointerUp, 101, 201));
    EXPECT_EQ(last[2], Key(Kind::KeyUp, Engine::KeyCode::A));
}

TEST_F(RunRecorderTest, ARunOutgrowingTheBufferIsDroppedAndEveryRunGetsItsOwnSeed) {
    using Engine::RunRecorder;
    RunRecorder::Install(256);
    Engine::World& world = Engine::World::Get();
    const std::uint32_t first = RunRecorder::BeginRun(0, 1, "ja");
    for (int i = 0; i < 40; ++i) {
        Engine::Input::QueuePointer({0, Engine::PointerPhase::Move, Engine::Vector2(static_cast<float>(i), 1)});
        world.Step(1.0f / 60);
    }
    EXPECT_TRUE(RunRecorder::overflowed());
    EXPECT_FALSE(RunRecorder::recording());
    RunRecorder::EndRun(10);
    EXPECT_TRUE(RunRecorder::lastRun().empty()) << "a run cut short is no run";

    const std::uint32_t second = RunRecorder::BeginRun(0, 1, "ja");
    EXPECT_NE(first, second);
    EXPECT_FALSE(RunRecorder::overflowed());
    world.Step(1.0f / 60);
    RunRecorder::EndRun(10);
    EXPECT_EQ(RunRecording::Decode(RunRecorder::lastRun()).seed, second);
}

}  // namespace
