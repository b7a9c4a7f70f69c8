#pragma once

namespace Engine {
class CommandLine;
}

namespace Vornik {

// `vornik --watch FILE [--watch-name NAME]`: the program starts as usual and,
// once its title has settled, watches the recorded run in FILE through the
// watch screen (MainStateWatch), with NAME and the run's own score on screen.
// Closing the watch screen ends the program; a headless program closes it by
// itself a second after the run has ended or been refused, so that a script
// or a test sees the whole run.
class WatchCommand {
public:
    // Frames the title is left alone before the watch screen opens, as a verifier does.
    static constexpr int kTitleSettleFrames = 90;
    // Frames a headless program shows the end before it closes the watch screen.
    static constexpr int kHeadlessEndFrames = 60;

    static void DeclareFlags(Engine::CommandLine& flags);
    // Nothing without --watch. std::runtime_error when FILE cannot be read.
    static void Start(const Engine::CommandLine& flags, bool headless);
};

}  // namespace Vornik
