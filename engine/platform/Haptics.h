#pragma once
#include <functional>

namespace Engine {

// Vibration of the device in the player's hand: a phone's vibrator or a game
// controller's rumble. The windowed backend installs the device when the
// machine has one; without one a request does nothing but appear in the
// trace ("vibrate"), so scripted runs see what the game asked for.
class Haptics {
public:
    // Plays a rumble of `strength` (0..1) for `seconds`; false when the
    // device could not.
    using Device = std::function<bool(float strength, float seconds)>;

    static void SetDevice(Device device);
    static bool hasDevice();

    // Strength is clamped to 0..1; a request without strength or time does nothing.
    static void Rumble(float strength, float seconds);
};

}  // namespace Engine
