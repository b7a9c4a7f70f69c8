/*
 * Clamps and traces each rumble request that passes the checks, then hands it to the one
 * process-wide device callback, if one is set.
 */
#include "engine/platform/Haptics.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Trace.h"

namespace Engine {

namespace {
Haptics::Device& CurrentDevice() {
    static Haptics::Device device;
    return device;
}
}  // namespace

void Haptics::SetDevice(Device device) { CurrentDevice() = std::move(device); }

bool Haptics::hasDevice() { return static_cast<bool>(CurrentDevice()); }

void Haptics::Rumble(float strength, float seconds) {
    // Negated comparisons also turn away NaN, which a plain <= 0 test would let through.
    if (!(strength > 0.0f) || !(seconds > 0.0f) || !std::isfinite(seconds)) return;
    strength = std::min(strength, 1.0f);
    if (Trace::enabled()) Trace::Emit("vibrate", {{"strength", strength}, {"seconds", seconds}});
    if (Device& device = CurrentDevice()) device(strength, seconds);
}

}  // namespace Engine
