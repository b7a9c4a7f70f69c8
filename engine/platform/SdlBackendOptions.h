#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace Engine {

class CommandLine;

// How a program's window is made. Plain data and flag parsing only, so that
// programs built without a window system still read the same flags.
struct SdlBackendOptions {
    // The sides a window may have: the picture is drawn at half size and
    // below, which needs some pixels, and into textures no GPU makes larger.
    static constexpr int kMinWindowSide = 64;
    static constexpr int kMaxWindowSide = 4096;

    std::string title = "Vornik";
    int width = 540;   // window size in pixels (portrait phone by default)
    int height = 1170;
    bool fullscreen = false;  // desktop full screen
    bool resizable = true;
    // No visible window: SDL's off-screen video driver (Mesa's EGL, no
    // display server) unless a driver was already chosen, and a hidden window.
    bool offscreen = false;
    // Insets a phone would report: a notch at the top and a home bar at the bottom.
    bool simulateSafeArea = false;
    // Seconds per frame; 0 measures real time.
    float fixedDelta = 0.0f;

    // Reads "WxH" (e.g. "540x1170"); nullopt for anything else.
    static std::optional<std::pair<int, int>> ParseWindowSize(std::string_view text);
    // --window WxH, --fullscreen, --offscreen and --safe-area on a program's flags.
    static void DeclareFlags(CommandLine& flags);
    // Options from parsed flags; throws std::invalid_argument naming a bad --window value
    // (not WxH, or a side outside kMinWindowSide..kMaxWindowSide).
    static SdlBackendOptions FromFlags(const CommandLine& flags);
};

}  // namespace Engine
