#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/math/Rect.h"
#include "engine/platform/FrameBackend.h"
#include "engine/platform/SdlBackendOptions.h"

struct SDL_Window;
union SDL_Event;

namespace Engine {


// A window with a GL 3.3 core context: mouse, touch, keys and typed text go
// to Input, resizes to Screen, focus and background changes to Application,
// and frames are shown with the renderer's picture and paced by
// Application's vSyncCount and targetFrameRate. It also installs the
// vibration device (Haptics) when a visible window runs.
class SdlBackend final : public FrameBackend {
public:
    // Throws std::runtime_error (with SDL's reason) when no window or context can be made.
    explicit SdlBackend(const SdlBackendOptions& options = {});
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    bool PumpEvents() override;
    float FrameDelta() override;
    void EndFrame() override;
    bool headless() const override { return false; }

    // Handles one event as PumpEvents would; false for a quit request.
    bool HandleEvent(const SDL_Event& event);
    int drawableWidth() const { return _drawableW; }
    int drawableHeight() const { return _drawableH; }
    bool offscreen() const { return _offscreen; }
    // Seconds the last frame waited for its slot under the target rate (0
    // when unpaced): a frame's own work is its length less this.
    double lastPaceSeconds() const { return _lastPace; }

    // The safe area a notched phone of this size reports (lower-left origin).
    static void ApplySimulatedSafeArea(int width, int height);

private:
    void RefreshSize();
    void ApplySwapInterval();
    void Pace();
    // Application's focus from the window's and the application's events.
    void UpdateFocus();
    // Tells the platform where the field that takes text is, and (in the
    // browser) what it holds.
    void ShareTextField();

    SDL_Window* _window = nullptr;
    void* _context = nullptr;
    SdlBackendOptions _options;
    bool _offscreen = false;
    int _drawableW = 0, _drawableH = 0;
    int _appliedVSync = -1;
    bool _vsyncActive = false;  // the driver accepted a swap interval of 1
    std::uint64_t _lastFrame = 0;      // performance counter at the start of the last frame
    std::uint64_t _frameDeadline = 0;  // when the next frame may start under a target rate
    double _lastPace = 0.0;
    std::unordered_map<std::int64_t, int> _fingers;  // SDL finger id -> pointer id
    bool _hasFocus = true, _minimised = false, _hidden = false, _background = false;
    bool _textInput = false;  // SDL's text input runs
    bool _textFieldShared = false;  // the page was told of an active text field
    Rect _textRect{};  // the text field SDL was told of
};

}  // namespace Engine
