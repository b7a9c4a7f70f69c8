#include "engine/audio/AudioDevice.h"

#include <AL/al.h>
#include <AL/alc.h>
// Emscripten's OpenAL has no EFX and no loopback device: in the browser the
// low-pass filter falls back to none and on-demand rendering is unavailable,
// as on any device without those extensions.
#ifdef __EMSCRIPTEN__
using LPALCRENDERSAMPLESSOFT = void (*)(ALCdevice*, ALCvoid*, ALCsizei);
#else
#include <AL/alext.h>
#include <AL/efx.h>
#endif
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace Engine {

namespace {

struct DeviceState {
    bool attempted = false;
    bool silent = false;
    int onDemandFrequency = 0;  // 0: the ordinary output
    LPALCRENDERSAMPLESSOFT renderSamples = nullptr;  // set while an on-demand device is open
    bool loggedSilent = false;
    bool loggedNoVoice = false;
    bool exitHook = false;
    std::string wavePath;
    // OpenAL reads its settings once per process, at its first use.
    bool openalSettingsRead = false;
    std::string settledWavePath;
    std::string configPath;  // our generated config for the wave backend
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    std::uint64_t epoch = 0;  // bumped at every opening

    bool efx = false;
#ifndef __EMSCRIPTEN__
    LPALGENFILTERS genFilters = nullptr;
    LPALDELETEFILTERS deleteFilters = nullptr;
    LPALFILTERI filteri = nullptr;
    LPALFILTERF filterf = nullptr;
#endif

    std::vector<ALuint> voices;      // every voice made on this opening
    std::vector<ALuint> freeVoices;  // the idle ones
    std::unordered_map<ALuint, ALuint> filterOf;
    std::vector<ALuint> buffers;

    std::vector<AudioSource*> tracked;
    std::vector<AudioSource*> scratch;
    bool hookAdded = false;
    bool paused = false;
    std::vector<AudioSource*> pausedSources;  // paused by SetPaused, resumed by it

    float listenerVolume = 1.0f;
    Ref<AudioListener> listener;

    // Room for the sources a game plays at once, made with the state: the
    // first frames of play start more of them than any frame before.
    DeviceState() {
        tracked.reserve(kSourcesAhead);
        scratch.reserve(kSourcesAhead);
        pausedSources.reserve(kSourcesAhead);
    }
    static constexpr std::size_t kSourcesAhead = 64;
};

// Never destroyed: clips and sources held by other static objects may be
// released after every ordinary static has gone.
DeviceState& S() {
    static DeviceState* s = new DeviceState();
    return *s;
}

bool open() { return S().context != nullptr; }

// The wave backend's settings file is parsed by OpenAL, which treats '#' as a
// comment and expands '$' variables: such paths cannot be written safely.
bool SafeForConfig(const std::string& path) {
    return path.find_first_of("#$\r\n") == std::string::npos;
}

// Must run before the first OpenAL call, since the environment variables set here are read only
// then.
bool WriteWaveConfig(DeviceState& s) {
    std::error_code ec;
    std::filesystem::path target = std::filesystem::absolute(s.wavePath, ec);
    if (ec || !SafeForConfig(target.string())) {
        Log::Error("AudioDevice: cannot write the mix to '{}': unusable path", s.wavePath);
        return false;
    }
    // The process id in the name keeps two running games from overwriting each other's settings.
    std::filesystem::path conf =
        std::filesystem::temp_directory_path(ec) / ("vornik-alsoft-" + std::to_string(::getpid()) + ".conf");
    if (ec) return false;
    std::ofstream out(conf, std::ios::trunc);
    out << "[general]\ndrivers=wave\n[wave]\nfile=" << target.string() << "\n";
    if (!out) {
        Log::Error("AudioDevice: cannot write the wave output settings to '{}'", conf.string());
        return false;
    }
    s.configPath = conf.string();
    ::setenv("ALSOFT_CONF", s.configPath.c_str(), 1);
    // An inherited driver list would take precedence over the file.
    ::setenv("ALSOFT_DRIVERS", "wave", 1);
    return true;
}

void LoadEfx(DeviceState& s) {
    s.efx = false;
#ifndef __EMSCRIPTEN__
    if (!alcIsExtensionPresent(s.device, "ALC_EXT_EFX")) return;
    s.genFilters = reinterpret_cast<LPALGENFILTERS>(alGetProcAddress("alGenFilters"));
    s.deleteFilters = reinterpret_cast<LPALDELETEFILTERS>(alGetProcAddress("alDeleteFilters"));
    s.filteri = reinterpret_cast<LPALFILTERI>(alGetProcAddress("alFilteri"));
    s.filterf = reinterpret_cast<LPALFILTERF>(alGetProcAddress("alFilterf"));
    s.efx = s.genFilters && s.deleteFilters && s.filteri && s.filterf;
#endif
}

void RunSilent(const char* why) {
    DeviceState& s = S();
    if (s.loggedSilent) return;
    s.loggedSilent = true;
    Log::Info("No audio device: running silent ({})", why);
}

// The gain is sent before the listener is checked, so volume works without one. With no active
// listener, the device keeps the last position and orientation.
void ApplyListener(DeviceState& s) {
    if (!open()) return;
    alListenerf(AL_GAIN, s.listenerVolume);
    AudioListener* l = s.listener.get();
    if (!l || !l->isActiveAndEnabled()) return;
    Transform* t = l->transform();
    Vector3 p = t->position();
    Vector3 f = t->forward();
    Vector3 u = t->up();
    alListener3f(AL_POSITION, p.x, p.y, p.z);
    // OpenAL takes the forward vector first, then up.
    ALfloat orientation[6] = {f.x, f.y, f.z, u.x, u.y, u.z};
    alListenerfv(AL_ORIENTATION, orientation);
}

void ShutdownAtExit() { AudioDevice::Shutdown(); }

}  // namespace

void AudioDevice::SetWaveOutput(std::string path) {
    DeviceState& s = S();
    s.wavePath = std::move(path);
}

void AudioDevice::SetSilent(bool silent) { S().silent = silent; }

void AudioDevice::SetRenderOnDemand(int frequency) { S().onDemandFrequency = frequency > 0 ? frequency : 0; }

std::vector<std::int16_t> AudioDevice::Render(float seconds) {
    DeviceState& s = S();
    std::vector<std::int16_t> samples;
    if (!open() || !s.renderSamples || !(seconds > 0.0f)) return samples;
    const auto frames = static_cast<ALCsizei>(std::lround(static_cast<double>(seconds) * s.onDemandFrequency));
    samples.resize(static_cast<std::size_t>(frames) * 2);
    s.renderSamples(s.device, samples.data(), frames);
    return samples;
}

namespace {

// The loopback device of ALC_SOFT_loopback, with the context attributes that
// fix its format; nullptr when the library has no such device.
ALCdevice* OpenOnDemand(DeviceState& s, std::vector<ALCint>& attributes) {
#ifdef __EMSCRIPTEN__
    (void)s;
    (void)attributes;
    return nullptr;
#else
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return nullptr;
    auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!openLoopback || !render) return nullptr;
    ALCdevice* device = openLoopback(nullptr);
    if (!device) return nullptr;
    s.renderSamples = render;
    attributes = {ALC_FREQUENCY,  s.onDemandFrequency, ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT,
                  ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT,  0};
    return device;
#endif
}

}  // namespace

bool AudioDevice::Open() {
    DeviceState& s = S();
    if (s.attempted) return open();
    s.attempted = true;
    if (s.silent) {
        RunSilent("sound is switched off");
        return false;
    }
    if (s.wavePath.empty())
        if (const char* env = std::getenv("VORNIK_AUDIO_WAV"); env && *env) s.wavePath = env;
    if (s.openalSettingsRead) {
        if (s.onDemandFrequency == 0 && s.wavePath != s.settledWavePath)
            Log::Warning("AudioDevice: the output was fixed when the device was first opened ('{}'); '{}' is ignored",
                         s.settledWavePath.empty() ? "default" : s.settledWavePath, s.wavePath);
    } else {
        if (!s.wavePath.empty() && !WriteWaveConfig(s)) {
            RunSilent("the wave output could not be set up");
            return false;
        }
        s.openalSettingsRead = true;
        s.settledWavePath = s.wavePath;
    }

    std::vector<ALCint> attributes;
    if (s.onDemandFrequency > 0) {
        s.device = OpenOnDemand(s, attributes);
        if (!s.device) {
            RunSilent("no on-demand (loopback) device");
            return false;
        }
    }
    if (!s.device) s.device = alcOpenDevice(nullptr);
    if (!s.device) {
        RunSilent("the default device did not open");
        return false;
    }
    s.context = alcCreateContext(s.device, attributes.empty() ? nullptr : attributes.data());
    if (!s.context || !alcMakeContextCurrent(s.context)) {
        if (s.context) alcDestroyContext(s.context);
        s.context = nullptr;
        alcCloseDevice(s.device);
        s.device = nullptr;
        s.renderSamples = nullptr;
        RunSilent("no context on the device");
        return false;
    }
    ++s.epoch;
    LoadEfx(s);
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    ApplyListener(s);
    if (!s.exitHook) {
        s.exitHook = true;
        std::atexit(&ShutdownAtExit);
    }
    const ALCchar* name = alcGetString(s.device, ALC_DEVICE_SPECIFIER);
    Log::Info("Audio device: {}{}", name ? name : "(unnamed)", s.efx ? "" : " (no filters)");
    return true;
}

bool AudioDevice::isOpen() { return open(); }

bool AudioDevice::hasLowPassFilter() { return open() && S().efx; }

void AudioDevice::Shutdown() {
    DeviceState& s = S();
    if (open()) {
        // Sources read their positions from the device before it goes.
        std::vector<AudioSource*> live = s.tracked;
        for (AudioSource* src : live) src->DetachFromDevice();
        for (ALuint v : s.voices) alSourceStop(v);
        if (!s.voices.empty()) {
            for (ALuint v : s.voices) alSourcei(v, AL_BUFFER, 0);
            alDeleteSources(static_cast<ALsizei>(s.voices.size()), s.voices.data());
        }
#ifndef __EMSCRIPTEN__
        if (s.efx)
            for (auto& [voice, filter] : s.filterOf) s.deleteFilters(1, &filter);
#endif
        if (!s.buffers.empty()) alDeleteBuffers(static_cast<ALsizei>(s.buffers.size()), s.buffers.data());
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(s.context);
        alcCloseDevice(s.device);
    }
    s.voices.clear();
    s.freeVoices.clear();
    s.filterOf.clear();
    s.buffers.clear();
    s.context = nullptr;
    s.device = nullptr;
    s.renderSamples = nullptr;
    s.efx = false;
    s.attempted = false;
    // A new device starts unpaused.
    s.paused = false;
    s.pausedSources.clear();
    if (!s.configPath.empty()) {
        std::error_code ec;
        std::filesystem::remove(s.configPath, ec);
        s.configPath.clear();
    }
}

void AudioDevice::SetPaused(bool paused) {
    DeviceState& s = S();
    if (paused == s.paused) return;
    s.paused = paused;
    if (paused) {
        s.scratch = s.tracked;
        for (AudioSource* src : s.scratch)
            if (src->_tracked && src->_state == AudioSource::State::Playing) {
                src->Pause();
                if (src->_tracked && src->isPaused()) s.pausedSources.push_back(src);
            }
        return;
    }
    std::vector<AudioSource*> resume;
    resume.swap(s.pausedSources);
    for (AudioSource* src : resume) src->UnPause();
}

bool AudioDevice::paused() { return S().paused; }

void AudioDevice::Track(AudioSource* source) {
    DeviceState& s = S();
    if (!s.hookAdded) {
        // Positions advance before anything of the frame runs, so every
        // component sees the same state for the whole frame.
        s.hookAdded = true;
        World::Get().AddStageHook(FrameStage::Begin, &AudioDevice::FramePass);
    }
    // Keeps a source from being listed twice, which would advance it twice per frame.
    if (source->_tracked) return;
    source->_tracked = true;
    s.tracked.push_back(source);
}

void AudioDevice::Untrack(AudioSource* source) {
    if (!source->_tracked) return;
    source->_tracked = false;
    // A stopped or deleted source is not resumed by the end of a pause.
    std::erase(S().pausedSources, source);
    auto& list = S().tracked;
    auto it = std::find(list.begin(), list.end(), source);
    if (it != list.end()) {
        *it = list.back();
        list.pop_back();
    }
}

unsigned int AudioDevice::AcquireVoice() {
    DeviceState& s = S();
    if (!Open()) return 0;
    if (!s.freeVoices.empty()) {
        ALuint v = s.freeVoices.back();
        s.freeVoices.pop_back();
        return v;
    }
    // Clears any older error, so the check below reports only on the new voice.
    alGetError();
    ALuint v = 0;
    alGenSources(1, &v);
    if (alGetError() != AL_NO_ERROR || v == 0) {
        if (!s.loggedNoVoice) {
            s.loggedNoVoice = true;
            Log::Warning("AudioDevice: no more voices ({} playing); further sounds run silent", s.voices.size());
        }
        return 0;
    }
    s.voices.push_back(v);
    return v;
}

void AudioDevice::ReleaseVoice(unsigned int voice) {
    DeviceState& s = S();
    if (!voice || !open()) return;
    alSourceStop(voice);
    alSourcei(voice, AL_BUFFER, 0);
    alSourcei(voice, AL_LOOPING, AL_FALSE);
#ifndef __EMSCRIPTEN__
    if (s.efx) alSourcei(voice, AL_DIRECT_FILTER, AL_FILTER_NULL);
#endif
    s.freeVoices.push_back(voice);
}

unsigned int AudioDevice::BufferFor(const AudioClip& clip) {
    DeviceState& s = S();
    if (!open()) return 0;
    // Both must match: a buffer number from an earlier opening may now be unused or belong to
    // another clip.
    if (clip._buffer && clip._bufferEpoch == s.epoch) return clip._buffer;
    alGetError();
    ALuint b = 0;
    alGenBuffers(1, &b);
    if (alGetError() != AL_NO_ERROR) return 0;
    ALenum format = clip.channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    alBufferData(b, format, clip.data().data(), static_cast<ALsizei>(clip.data().size() * sizeof(std::int16_t)),
                 clip.frequency());
    if (alGetError() != AL_NO_ERROR) {
        // Nothing has been cached on the clip yet, so a failed upload is tried again on the next
        // call.
        alDeleteBuffers(1, &b);
        Log::Error("AudioDevice: cannot upload clip '{}'", clip.name());
        return 0;
    }
    s.buffers.push_back(b);
    clip._buffer = b;
    clip._bufferEpoch = s.epoch;
    return b;
}

void AudioDevice::Prepare(const AudioClip& clip) { BufferFor(clip); }

void AudioDevice::ReleaseBuffer(const AudioClip& clip) {
    DeviceState& s = S();
    // Buffers of an earlier opening went with it; deleting by the old number could hit another
    // clip's buffer.
    if (!clip._buffer || clip._bufferEpoch != s.epoch || !open()) return;
    // Sources hold their clip, so no voice still plays this buffer.
    ALuint b = clip._buffer;
    alDeleteBuffers(1, &b);
    std::erase(s.buffers, b);
    clip._buffer = 0;
}

void AudioDevice::ApplyLowPass(unsigned int voice, float cutoffHz) {
    DeviceState& s = S();
    if (!voice || !open() || !s.efx) return;
#ifdef __EMSCRIPTEN__
    (void)cutoffHz;
#else
    if (cutoffHz <= 0.0f) {
        alSourcei(voice, AL_DIRECT_FILTER, AL_FILTER_NULL);
        return;
    }
    ALuint& filter = s.filterOf[voice];
    if (!filter) {
        s.genFilters(1, &filter);
        s.filteri(filter, AL_FILTER_TYPE, AL_FILTER_LOWPASS);
    }
    // EFX filters by gain at a 5 kHz reference rather than by cut-off; this is
    // the gain a first-order low-pass at the cut-off has there.
    float ratio = 5000.0f / cutoffHz;
    float gainHF = std::clamp(1.0f / std::sqrt(1.0f + ratio * ratio), 0.0f, 1.0f);
    s.filterf(filter, AL_LOWPASS_GAIN, 1.0f);
    s.filterf(filter, AL_LOWPASS_GAINHF, gainHF);
    alSourcei(voice, AL_DIRECT_FILTER, static_cast<ALint>(filter));
#endif
}

void AudioDevice::SetListenerVolume(float volume) {
    DeviceState& s = S();
    s.listenerVolume = volume;
    // With no device the value is only stored, and Open sends it through ApplyListener.
    if (open()) alListenerf(AL_GAIN, volume);
}

float AudioDevice::listenerVolume() { return S().listenerVolume; }

void AudioDevice::SetListener(AudioListener* listener) { S().listener = listener; }

void AudioDevice::ForgetListener(AudioListener* listener) {
    DeviceState& s = S();
    // Disabling an older listener leaves the newer one in place. When the current one goes, no
    // earlier listener takes over.
    if (s.listener.get() == listener) s.listener = nullptr;
}

void AudioDevice::FramePass() {
    DeviceState& s = S();
    // Real time, as a device plays: a pause of the game's clock stops only
    // the sounds that SetPaused paused.
    float dt = Time::realDeltaTime();
    // Advancing may stop a source, which takes it off the list.
    s.scratch = s.tracked;
    for (AudioSource* src : s.scratch)
        if (src->_tracked) src->Advance(dt);
    ApplyListener(s);
}

}  // namespace Engine
