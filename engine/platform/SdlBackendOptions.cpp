/*
 * Turns command-line text into window options. DeclareFlags registers the names that FromFlags
 * later looks up, so the two must spell them alike. ParseWindowSize checks the form of a size,
 * while the limits on a side are applied by FromFlags.
 */
#include "engine/platform/SdlBackendOptions.h"

#include <stdexcept>
#include <string>

#include "engine/platform/CommandLine.h"

namespace Engine {

std::optional<std::pair<int, int>> SdlBackendOptions::ParseWindowSize(std::string_view text) {
    // The first x splits the text: "540x1170" gives "540" and "1170". A missing side is refused
    // here, and a second x lands in the height, where the digit loop refuses it.
    auto x = text.find_first_of("xX");
    if (x == std::string_view::npos || x == 0 || x + 1 >= text.size()) return std::nullopt;
    auto number = [](std::string_view s) -> int {
        // Five digits keep v at 99999 or less, so it cannot overflow an int. The -1 for bad text
        // fails the same test below as a zero side.
        if (s.empty() || s.size() > 5) return -1;
        int v = 0;
        for (char c : s) {
            if (c < '0' || c > '9') return -1;
            v = v * 10 + (c - '0');
        }
        return v;
    };
    int w = number(text.substr(0, x)), h = number(text.substr(x + 1));
    if (w <= 0 || h <= 0) return std::nullopt;
    return std::make_pair(w, h);
}

void SdlBackendOptions::DeclareFlags(CommandLine& flags) {
    flags.Declare("window", true, "window size in pixels, WxH, each from 64 to 4096 (default 540x1170)");
    flags.Declare("fullscreen", false, "fill the screen");
    flags.Declare("offscreen", false, "render without a visible window (Mesa off-screen)");
    flags.Declare("safe-area", false, "simulate a phone's notch and home bar");
}

SdlBackendOptions SdlBackendOptions::FromFlags(const CommandLine& flags) {
    SdlBackendOptions o;
    // Without the flag the struct's default size stands.
    if (auto size = flags.Value("window")) {
        auto wh = ParseWindowSize(*size);
        if (!wh || wh->first < kMinWindowSide || wh->second < kMinWindowSide || wh->first > kMaxWindowSide ||
            wh->second > kMaxWindowSide)
            throw std::invalid_argument("flag '--window' needs WIDTHxHEIGHT, each from " + std::to_string(kMinWindowSide) +
                                        " to " + std::to_string(kMaxWindowSide) + " pixels, got '" + *size + "'");
        o.width = wh->first;
        o.height = wh->second;
    }
    o.fullscreen = flags.Has("fullscreen");
    o.offscreen = flags.Has("offscreen");
    o.simulateSafeArea = flags.Has("safe-area");
    return o;
}

}  // namespace Engine
