/*
 * Plays a recorded run named on the command line. Start reads the file at once, so a bad path
 * throws before anything is hooked up, then adds a LateUpdate hook that waits for the title state
 * and opens the watch screen. The callback handed to that screen quits the application. In a
 * headless run the hook also closes the screen some frames after the run has ended or failed.
 */
#include "screens/WatchCommand.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>

#include "core/Main.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/RunRecording.h"
#include "engine/platform/Application.h"
#include "engine/platform/CommandLine.h"
#include "screens/MainStateWatch.h"
#include "screens/MainStateTitle.h"

namespace Vornik {

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("flag '--watch': cannot open '" + path + "'");
    // No more than a watched run may hold, and one byte to tell it is more.
    std::string bytes;
    // If the limit were 10 bytes, a 25-byte file would give 11, enough to show that it is too
    // long.
    bytes.resize(MainStateWatch::kMaxRunBytes + 1);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A file shorter than the buffer sets the end and fail bits, not bad, so it passes here and is
    // trimmed to the count read.
    if (in.bad()) throw std::runtime_error("flag '--watch': cannot read '" + path + "'");
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

// The run's own score, to show with it; a run that cannot be read shows 0
// and is refused by the watch screen.
double RecordedScore(const std::string& bytes) {
    try {
        Engine::RunRecording::Limits limits;
        limits.maxCompressedBytes = MainStateWatch::kMaxRunBytes;
        limits.maxRawBytes = MainStateWatch::kMaxBodyBytes;
        limits.maxFrames = MainStateWatch::kMaxFrames;
        const auto run = Engine::RunRecording::Decode(
            std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), limits);
        return static_cast<double>(run.score);
    } catch (const Engine::RunRecording::Error&) {
        // Only decoding errors become 0; other exceptions pass through.
        return 0.0;
    }
}

struct Watch {
    std::string bytes;
    std::string name;
    bool headless = false;
    int settled = 0;
    bool opened = false;
    int endFrames = 0;
    int hook = 0;
};

}  // namespace

void WatchCommand::DeclareFlags(Engine::CommandLine& flags) {
    flags.Declare("watch", true, "watch the recorded run in this file, then quit");
    flags.Declare("watch-name", true, "the player's name shown over a watched run");
}

void WatchCommand::Start(const Engine::CommandLine& flags, bool headless) {
    auto path = flags.Value("watch");
    if (!path) {
        // A name without a run is refused instead of being ignored.
        if (flags.Has("watch-name")) throw std::runtime_error("flag '--watch-name' needs '--watch'");
        return;
    }
    // Shared with the hook, which runs after Start has returned and keeps this state alive.
    auto watch = std::make_shared<Watch>();
    watch->bytes = ReadFile(*path);
    watch->name = flags.ValueOr("watch-name", "");
    watch->headless = headless;
    watch->hook = Engine::World::Get().AddStageHook(Engine::FrameStage::LateUpdate, [watch] {
        Main* main = Engine::World::Get().FindObjectOfType<Main>();
        if (!main) return;
        if (!watch->opened) {
            if (!main->IsState<MainStateTitle>()) return;
            // Counts title frames in total: with a setting of 3, the first two return and the
            // third opens the run.
            if (++watch->settled < kTitleSettleFrames) return;
            // Set before opening, so later frames do not open the run again.
            watch->opened = true;
            // Must be decoded before the next statement moves the bytes away.
            const double score = RecordedScore(watch->bytes);
            MainStateWatch::Open(std::move(watch->bytes), watch->name, score, [] { Engine::Application::Quit(); });
            return;
        }
        // With a window, closing is left to the watch screen.
        if (!watch->headless) return;
        auto* watchState = main->GetComponent<MainStateWatch>();
        if (!watchState) return;
        const auto phase = watchState->phase();
        if (phase != MainStateWatch::Phase::Ended && phase != MainStateWatch::Phase::Failed) return;
        if (++watch->endFrames >= kHeadlessEndFrames) watchState->Close();
    });
}

}  // namespace Vornik
