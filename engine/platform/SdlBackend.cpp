#include "engine/platform/SdlBackend.h"

#include <SDL2/SDL.h>
#include "engine/render/GlApi.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/html5.h>
#else
#include <dlfcn.h>
#include <link.h>
#endif

#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/platform/CommandLine.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/Screen.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/Renderer.h"

namespace {

// The GL driver (a Mesa "dri" module) is unloaded when the last context goes,
// before the leak checker looks at the heap at exit; its still-referenced
// allocations then show as leaks from an unknown module. Keeping every loaded
// driver module mapped for the rest of the process avoids that and costs nothing.
void PinGraphicsDriver() {
#ifndef __EMSCRIPTEN__
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*) {
            if (info->dlpi_name && std::strstr(info->dlpi_name, "/dri/"))
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
#endif
}

}  // namespace

namespace Engine {

namespace {

KeyCode MapScancode(SDL_Scancode s) {
    if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (s - SDL_SCANCODE_A));
    if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha1) + (s - SDL_SCANCODE_1));
    switch (s) {
        case SDL_SCANCODE_0: return KeyCode::Alpha0;
        case SDL_SCANCODE_SPACE: return KeyCode::Space;
        case SDL_SCANCODE_RETURN: case SDL_SCANCODE_KP_ENTER: return KeyCode::Return;
        // A phone's back key reads as Escape, the desktop's back key.
        case SDL_SCANCODE_ESCAPE: case SDL_SCANCODE_AC_BACK: return KeyCode::Escape;
        case SDL_SCANCODE_BACKSPACE: return KeyCode::Backspace;
        case SDL_SCANCODE_TAB: return KeyCode::Tab;
        case SDL_SCANCODE_LSHIFT: return KeyCode::LeftShift;
        case SDL_SCANCODE_RSHIFT: return KeyCode::RightShift;
        case SDL_SCANCODE_LCTRL: return KeyCode::LeftControl;
        case SDL_SCANCODE_RCTRL: return KeyCode::RightControl;
        case SDL_SCANCODE_LALT: return KeyCode::LeftAlt;
        case SDL_SCANCODE_RALT: return KeyCode::RightAlt;
        case SDL_SCANCODE_UP: return KeyCode::UpArrow;
        case SDL_SCANCODE_DOWN: return KeyCode::DownArrow;
        case SDL_SCANCODE_LEFT: return KeyCode::LeftArrow;
        case SDL_SCANCODE_RIGHT: return KeyCode::RightArrow;
        case SDL_SCANCODE_F1: return KeyCode::F1;
        case SDL_SCANCODE_F12: return KeyCode::F12;
        default: return KeyCode::None;
    }
}

#ifdef __EMSCRIPTEN__
// The page's safe-area insets (CSS env(safe-area-inset-*), in CSS pixels:
// top, right, bottom, left), which Module.vornikSafeAreaInsets reads.
void BrowserSafeAreaInsets(int insets[4]) {
    EM_ASM({
        const a = Module.vornikSafeAreaInsets ? Module.vornikSafeAreaInsets() : [];
        for (let i = 0; i < 4; ++i) HEAP32[($0 >> 2) + i] = Math.max(0, Math.round(a[i] || 0));
    }, insets);
}
#endif

// The first device that can rumble: a phone's vibrator (SDL's haptic device
// on Android) or else a game controller. Looked for once, on first use.
class RumbleDevice {
public:
    ~RumbleDevice() {
        if (_haptic) SDL_HapticClose(_haptic);
        if (_controller) SDL_GameControllerClose(_controller);
        if (_initialised) SDL_QuitSubSystem(SDL_INIT_HAPTIC | SDL_INIT_GAMECONTROLLER);
    }
    bool Play(float strength, float seconds) {
        const auto ms = static_cast<Uint32>(seconds * 1000.0f);
#ifdef __EMSCRIPTEN__
        // A phone's browser vibrates through the page (SDL has no haptic
        // device there); it knows no strength.
        (void)strength;
        return EM_ASM_INT({ return navigator.vibrate && navigator.vibrate($0) ? 1 : 0; }, ms) != 0;
#endif
        if (!_looked) Find();
        if (_haptic) return SDL_HapticRumblePlay(_haptic, strength, ms) == 0;
        if (_controller) {
            const auto level = static_cast<Uint16>(strength * 65535.0f);
            return SDL_GameControllerRumble(_controller, level, level, ms) == 0;
        }
        return false;
    }

private:
    void Find() {
        _looked = true;
        if (SDL_InitSubSystem(SDL_INIT_HAPTIC | SDL_INIT_GAMECONTROLLER) != 0) return;
        _initialised = true;
        for (int i = 0; i < SDL_NumHaptics() && !_haptic; ++i) {
            SDL_Haptic* h = SDL_HapticOpen(i);
            if (h && SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0)
                _haptic = h;
            else if (h)
                SDL_HapticClose(h);
        }
        for (int i = 0; i < SDL_NumJoysticks() && !_haptic && !_controller; ++i) {
            if (!SDL_IsGameController(i)) continue;
            SDL_GameController* c = SDL_GameControllerOpen(i);
            if (c && SDL_GameControllerHasRumble(c) == SDL_TRUE)
                _controller = c;
            else if (c)
                SDL_GameControllerClose(c);
        }
        if (_haptic || _controller) Log::Info("Vibration through {}", _haptic ? SDL_HapticName(SDL_HapticIndex(_haptic)) : SDL_GameControllerName(_controller));
    }

    bool _looked = false;
    bool _initialised = false;
    SDL_Haptic* _haptic = nullptr;
    SDL_GameController* _controller = nullptr;
};

double Seconds(std::uint64_t ticks) { return static_cast<double>(ticks) / static_cast<double>(SDL_GetPerformanceFrequency()); }

}  // namespace

SdlBackend::SdlBackend(const SdlBackendOptions& options) : _options(options) {
    if (options.width <= 0 || options.height <= 0) throw std::invalid_argument("Window size must be positive");
#ifndef __EMSCRIPTEN__
    // In the browser the page's canvas is the only place GL draws: an
    // off-screen run there keeps the canvas and leaves the rest (no pacing,
    // frames presented only when drawn) as it is on a desktop.
    if (options.offscreen) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        // Off-screen runs are tests and tools, often many processes at once;
        // Mesa's shared on-disk shader cache then hands some of them programs
        // that draw nothing. Our few shaders compile quickly without it.
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    }
#endif
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        throw std::runtime_error(std::string("SDL video could not start: ") + SDL_GetError());
    const char* driver = SDL_GetCurrentVideoDriver();
    _offscreen = options.offscreen || (driver && std::string_view(driver) == "offscreen");

#ifdef __EMSCRIPTEN__
    // WebGL2: an OpenGL ES 3.0 context.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (_offscreen) flags |= SDL_WINDOW_HIDDEN;
    int width = options.width;
    int height = options.height;
#ifdef __EMSCRIPTEN__
    // The page lays the canvas out over the whole viewport; the window takes
    // its size and follows it when the viewport changes (rotation, toolbars).
    double cssWidth = 0.0;
    double cssHeight = 0.0;
    if (emscripten_get_element_css_size("#canvas", &cssWidth, &cssHeight) == EMSCRIPTEN_RESULT_SUCCESS &&
        cssWidth >= 1.0 && cssHeight >= 1.0) {
        width = static_cast<int>(cssWidth);
        height = static_cast<int>(cssHeight);
    }
    flags |= SDL_WINDOW_RESIZABLE;
#endif
    _window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               flags);
    if (!_window) {
        std::string why = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        throw std::runtime_error("Window could not be created: " + why);
    }
    _context = SDL_GL_CreateContext(_window);
#ifdef __EMSCRIPTEN__
    if (!_context) {
        std::string why = SDL_GetError();
        SDL_DestroyWindow(_window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        throw std::runtime_error("WebGL2 context could not be made: " + why);
    }
#else
    if (!_context || epoxy_gl_version() < 33) {
        std::string why = _context ? "the driver offers GL " + std::to_string(epoxy_gl_version()) + ", 33 is needed"
                                   : std::string(SDL_GetError());
        if (_context) SDL_GL_DeleteContext(_context);
        SDL_DestroyWindow(_window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        throw std::runtime_error("GL 3.3 core context could not be made: " + why);
    }
#endif
    GraphicsDevice::OnContextCreated();
    PinGraphicsDriver();
    Log::Info("Window {}x{} ({}), GL {}", width, height, driver ? driver : "?",
              GraphicsDevice::description());
    RefreshSize();
    Renderer::EnsureInstalled();
    RenderAssets::RegisterLoaders();
    // Desktop SDL starts with text input on; it follows Input's request instead,
    // so that a phone shows its keyboard only for a name field.
    SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
    SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
    SDL_StopTextInput();
    _textInput = false;
    if (!_offscreen) {
        auto rumble = std::make_shared<RumbleDevice>();
        Haptics::SetDevice([rumble](float strength, float seconds) { return rumble->Play(strength, seconds); });
    }
    _lastFrame = SDL_GetPerformanceCounter();
    _frameDeadline = _lastFrame;
}

SdlBackend::~SdlBackend() {
    Haptics::SetDevice(nullptr);
    if (_textInput) SDL_StopTextInput();
    GraphicsDevice::OnContextDestroying();
    SDL_GL_DeleteContext(_context);
    SDL_DestroyWindow(_window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void SdlBackend::ApplySimulatedSafeArea(int width, int height) {
    // Proportions of a notched phone in portrait: 47 of 844 points at the top, 34 at the bottom.
    const float top = std::round(static_cast<float>(height) * 47.0f / 844.0f);
    // At a height of 1170 the top inset is 65 and the bottom 47, leaving 1058 pixels that start at
    // y = 47.
    const float bottom = std::round(static_cast<float>(height) * 34.0f / 844.0f);
    Screen::SetSafeArea(Rect(0.0f, bottom, static_cast<float>(width), static_cast<float>(height) - top - bottom));
}

void SdlBackend::RefreshSize() {
    SDL_GL_GetDrawableSize(_window, &_drawableW, &_drawableH);
    if (_drawableW <= 0 || _drawableH <= 0) return;  // minimised: keep the last size
    Screen::SetResolution(_drawableW, _drawableH);
    if (_options.simulateSafeArea) {
        ApplySimulatedSafeArea(_drawableW, _drawableH);
        return;
    }
#ifdef __EMSCRIPTEN__
    int insets[4] = {0, 0, 0, 0};
    BrowserSafeAreaInsets(insets);
    int windowW = 1;
    int windowH = 1;
    SDL_GetWindowSize(_window, &windowW, &windowH);
    const float scale = static_cast<float>(_drawableW) / static_cast<float>(std::max(1, windowW));
    const float top = static_cast<float>(insets[0]) * scale;
    const float right = static_cast<float>(insets[1]) * scale;
    const float bottom = static_cast<float>(insets[2]) * scale;
    const float left = static_cast<float>(insets[3]) * scale;
    if (top + right + bottom + left <= 0.0f) {
        Screen::ClearSafeArea();
        return;
    }
    Screen::SetSafeArea(Rect(left, bottom, std::max(0.0f, static_cast<float>(_drawableW) - left - right),
                             std::max(0.0f, static_cast<float>(_drawableH) - top - bottom)));
#endif
}

bool SdlBackend::HandleEvent(const SDL_Event& e) {
    auto toPixels = [this](int x, int y) {
        // Window points to drawable pixels, then y up from the bottom edge.
        int ww = 1, wh = 1;
        SDL_GetWindowSize(_window, &ww, &wh);
        float sx = static_cast<float>(_drawableW) / static_cast<float>(std::max(1, ww));
        float sy = static_cast<float>(_drawableH) / static_cast<float>(std::max(1, wh));
        return Vector2(static_cast<float>(x) * sx, static_cast<float>(_drawableH) - static_cast<float>(y) * sy);
    };
    switch (e.type) {
        case SDL_QUIT:
            return false;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED: RefreshSize(); break;
                case SDL_WINDOWEVENT_FOCUS_LOST: _hasFocus = false; break;
                case SDL_WINDOWEVENT_FOCUS_GAINED: _hasFocus = true; break;
                case SDL_WINDOWEVENT_MINIMIZED: _minimised = true; break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED: _minimised = false; break;
                case SDL_WINDOWEVENT_HIDDEN: _hidden = true; break;
                case SDL_WINDOWEVENT_SHOWN: _hidden = false; break;
                default: break;
            }
            UpdateFocus();
            break;
        // A phone sends these when the program goes to the background and comes back.
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND:
            _background = true;
            UpdateFocus();
            break;
        case SDL_APP_WILLENTERFOREGROUND:
        case SDL_APP_DIDENTERFOREGROUND:
            _background = false;
            UpdateFocus();
            break;
        case SDL_TEXTINPUT:
            Input::QueueText(e.text.text);
            break;
        case SDL_TEXTEDITING:
            Input::QueueComposition(e.edit.text);
            break;
        case SDL_TEXTEDITING_EXT:
            Input::QueueComposition(e.editExt.text ? e.editExt.text : "");
            SDL_free(e.editExt.text);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            Input::QueuePointer({0, e.type == SDL_MOUSEBUTTONDOWN ? PointerPhase::Down : PointerPhase::Up,
                                 toPixels(e.button.x, e.button.y)});
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            Input::QueuePointer({0, PointerPhase::Move, toPixels(e.motion.x, e.motion.y)});
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            // The first finger down is pointer 0; later ones take the lowest free id.
            auto it = _fingers.find(e.tfinger.fingerId);
            int id;
            if (it != _fingers.end()) {
                id = it->second;
            } else {
                if (e.type != SDL_FINGERDOWN) break;
                id = 0;
                while (std::any_of(_fingers.begin(), _fingers.end(), [id](const auto& f) { return f.second == id; })) ++id;
                _fingers[e.tfinger.fingerId] = id;
            }
            Vector2 p(e.tfinger.x * static_cast<float>(_drawableW), (1.0f - e.tfinger.y) * static_cast<float>(_drawableH));
            PointerPhase phase = e.type == SDL_FINGERDOWN ? PointerPhase::Down
                                 : e.type == SDL_FINGERUP ? PointerPhase::Up
                                                          : PointerPhase::Move;
            Input::QueuePointer({id, phase, p});
            if (e.type == SDL_FINGERUP) _fingers.erase(e.tfinger.fingerId);
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (e.key.repeat) break;
            KeyCode k = MapScancode(e.key.keysym.scancode);
            if (k != KeyCode::None) Input::QueueKey(k, e.type == SDL_KEYDOWN);
            break;
        }
        default:
            break;
    }
    return true;
}

void SdlBackend::UpdateFocus() {
    // An off-screen window is never shown and never focused: it counts as seen.
    const bool focused = _offscreen || (_hasFocus && !_minimised && !_hidden && !_background);
    if (focused == Application::isFocused()) return;
    // A finger or button held while the focus goes is released: its release
    // would never arrive.
    if (!focused) Input::ReleaseHeldPointers();
    Application::SetFocused(focused);
}

bool SdlBackend::PumpEvents() {
    if (Input::textInputActive() != _textInput) {
        _textInput = Input::textInputActive();
        if (_textInput)
            SDL_StartTextInput();
        else
            SDL_StopTextInput();
        _textRect = Rect{};
    }
#ifndef __EMSCRIPTEN__
    // In the browser this waits for the frame's end (EndFrame).
    if (_textInput) ShareTextField();
#endif
    SDL_Event e;
    bool keepGoing = true;
    while (SDL_PollEvent(&e))
        if (!HandleEvent(e)) keepGoing = false;
    return keepGoing;
}

float SdlBackend::FrameDelta() {
    std::uint64_t now = SDL_GetPerformanceCounter();
    double dt = Seconds(now - _lastFrame);
    // Updated before the fixed step returns, so the measurement stays current in either mode.
    _lastFrame = now;
    if (_options.fixedDelta > 0.0f) return _options.fixedDelta;
    // A long stall (a breakpoint, a dragged window) must not turn into one giant step.
    return static_cast<float>(std::min(dt, 1.0 / 3.0));
}

void SdlBackend::ApplySwapInterval() {
    // The wanted count is compared with the last one applied, so the driver is asked only on a
    // change. The initial -1 forces the first call.
    int want = std::max(0, Application::vSyncCount());
    if (want == _appliedVSync) return;
    // Recorded even if the driver then refuses, so the warning appears once and not in each frame.
    _appliedVSync = want;
    _vsyncActive = false;
    if (SDL_GL_SetSwapInterval(want > 0 ? 1 : 0) == 0)
        _vsyncActive = want > 0;
    else if (want > 0 && !_offscreen)
        Log::Warning("Vertical sync is not available ({}): pacing frames by the clock", SDL_GetError());
}

void SdlBackend::Pace() {
    _lastPace = 0.0;
    // A hidden window stepping a fixed time (a headless run taking pictures)
    // runs as fast as it can, like any headless run: nobody watches it.
    if (_offscreen && _options.fixedDelta > 0.0f) return;
    if (_vsyncActive) return;  // the swap waits for the display
    // Without working vertical sync (a virtual display, some drivers) the clock
    // paces a visible window at the target rate, or at 60 when none is set.
    int fps = Application::targetFrameRate();
    if (fps <= 0 && Application::vSyncCount() > 0 && !_offscreen) fps = 60;
    if (fps <= 0) return;  // unlimited
    const std::uint64_t freq = SDL_GetPerformanceFrequency();
    const std::uint64_t period = freq / static_cast<std::uint64_t>(fps);
    std::uint64_t now = SDL_GetPerformanceCounter();
    const std::uint64_t waitStart = now;
    _frameDeadline += period;
    // Fallen far behind (a stall): restart the schedule instead of racing to catch up.
    if (now > _frameDeadline + period) _frameDeadline = now;
    while (now < _frameDeadline) {
        double left = Seconds(_frameDeadline - now);
        if (left > 0.002)
            SDL_Delay(static_cast<Uint32>((left - 0.001) * 1000.0));  // the bulk asleep
        else if (left > 0.0002)
            SDL_Delay(0);  // yield, then spin the last fraction
        now = SDL_GetPerformanceCounter();
    }
    _lastPace = Seconds(now - waitStart);
}

#ifdef __EMSCRIPTEN__
// What the page reads and calls for its text field (tools/web/page/index.html):
// a phone's browser opens its keyboard only for a field of the page the player
// touched, so the page lays one over the game's while the game wants text, and
// sends on what is typed, composed, deleted and confirmed there.
extern "C" EMSCRIPTEN_KEEPALIVE void vornik_text_edit(int erase, const char* text) {
    Input::QueueErase(erase);
    if (text && *text) Input::QueueText(text);
}
extern "C" EMSCRIPTEN_KEEPALIVE void vornik_text_composition(const char* text) {
    Input::QueueComposition(text ? text : "");
}
extern "C" EMSCRIPTEN_KEEPALIVE void vornik_text_confirm() {
    Input::QueueKey(KeyCode::Return, true);
    Input::QueueKey(KeyCode::Return, false);
}
#endif

void SdlBackend::ShareTextField() {
    const Rect& rect = Input::textInputRect();
    int windowW = 1;
    int windowH = 1;
    SDL_GetWindowSize(_window, &windowW, &windowH);
    // Drawable pixels with y up to window points with y down.
    const float scale = static_cast<float>(windowW) / static_cast<float>(std::max(1, _drawableW));
    const float left = rect.x * scale;
    const float top = (static_cast<float>(_drawableH) - rect.yMax()) * scale;
#ifdef __EMSCRIPTEN__
    // Every frame while the field is open, after the frame has taken what was
    // typed: the page's copy of the text then follows the game's (which may
    // have refused a character), and its field follows the layout.
    const bool active = Input::textInputActive();
    if (!active && !_textFieldShared) return;
    _textFieldShared = active;
    EM_ASM({ if (Module.vornikTextField) Module.vornikTextField($0, $1, $2, $3, $4, UTF8ToString($5)); },
           active ? 1 : 0, left, top, rect.width * scale, rect.height * scale, Input::textInputText().c_str());
#else
    // The input method's candidates go beside the field.
    if (rect == _textRect) return;
    _textRect = rect;
    SDL_Rect area{static_cast<int>(left), static_cast<int>(top), static_cast<int>(rect.width * scale),
                  static_cast<int>(rect.height * scale)};
    SDL_SetTextInputRect(&area);
#endif
}

void SdlBackend::EndFrame() {
#ifdef __EMSCRIPTEN__
    ShareTextField();
#endif
    ApplySwapInterval();
    // A hidden window that drew nothing this frame (a headless run between
    // its screenshots) has nothing to show: copying the old picture and
    // swapping cost a software-GL run several milliseconds a frame.
    if (!(_offscreen && !Renderer::drewLastFrame())) {
        Renderer::Present(_drawableW, _drawableH);
        SDL_GL_SwapWindow(_window);
    }
#ifndef __EMSCRIPTEN__
    // In the browser the page's animation frames pace the loop.
    Pace();
#endif
}

}  // namespace Engine
