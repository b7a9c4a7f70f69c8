/*
 * Runs a Stopped, Playing or Paused state machine beside an OpenAL voice that may be absent. Play
 * borrows a voice from AudioDevice and pushes the stored settings into it; the setters keep their
 * value and forward it while a voice is held. With a voice, OpenAL keeps the position and decides
 * when the clip ends; without one, Advance moves _position itself. Stop is the common exit: it
 * returns the voice, rewinds and untracks the source.
 */
#include "engine/audio/AudioSource.h"

#include <AL/al.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioLowPassFilter.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

namespace Engine {

AudioSource::~AudioSource() {
    // Deleted without OnDisable (never enabled, or torn down at once).
    if (_voice) AudioDevice::ReleaseVoice(_voice);
    _voice = 0;
    AudioDevice::Untrack(this);
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::SetClip(AudioClipPtr clip) {
    // Setting the clip already in use leaves playback running.
    if (clip == _clip) return;
    Stop();
    _clip = std::move(clip);
}

void AudioSource::SetVolume(float volume) {
    // NaN is tested first because std::clamp would let it through: its comparisons with NaN are
    // false.
    _volume = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    if (_voice) alSourcef(_voice, AL_GAIN, _volume);
}

void AudioSource::SetPitch(float pitch) {
    _pitch = std::isnan(pitch) ? 1.0f : std::clamp(pitch, 0.05f, 4.0f);
    if (_voice) alSourcef(_voice, AL_PITCH, _pitch);
}

void AudioSource::SetLoop(bool loop) {
    _loop = loop;
    if (_voice) alSourcei(_voice, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

void AudioSource::SetSpatial(bool spatial) {
    _spatial = spatial;
    RefreshPlacement();
}

void AudioSource::Play() {
    if (!isActiveAndEnabled()) {
        Log::Warning("AudioSource on '{}': cannot play a disabled source", gameObject() ? name() : std::string());
        return;
    }
    if (!_clip) return;
    // A stored position counts only when starting from Stopped. After SetTime(3) on a stopped
    // source playback starts at 3 s, while Play on a playing or paused source restarts at 0.
    double start = _state == State::Stopped ? _position : 0.0;
    if (start >= _clip->length()) start = 0.0;
    _state = State::Playing;
    _position = start;
    // State and tracking are set before a voice is sought, so the early returns below leave a
    // source that Advance can run silently.
    AudioDevice::Track(this);

    if (!_voice) _voice = AudioDevice::AcquireVoice();
    if (!_voice) return;
    unsigned int buffer = AudioDevice::BufferFor(*_clip);
    if (!buffer) {
        AudioDevice::ReleaseVoice(_voice);
        _voice = 0;
        return;
    }
    // A replay may still hold a sounding or paused voice, and OpenAL refuses to change the buffer
    // of such a source.
    alSourceStop(_voice);
    alSourcei(_voice, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcei(_voice, AL_LOOPING, _loop ? AL_TRUE : AL_FALSE);
    alSourcef(_voice, AL_GAIN, _volume);
    alSourcef(_voice, AL_PITCH, _pitch);
    RefreshPlacement();
    RefreshLowPass();
    // The offset applies to the attached buffer, so it has to follow AL_BUFFER.
    if (start > 0.0) alSourcef(_voice, AL_SEC_OFFSET, static_cast<ALfloat>(start));
    alSourcePlay(_voice);
}

void AudioSource::Stop() {
    if (_voice) AudioDevice::ReleaseVoice(_voice);
    _voice = 0;
    _state = State::Stopped;
    _position = 0.0;
    AudioDevice::Untrack(this);
}

void AudioSource::Finish() { Stop(); }

void AudioSource::Pause() {
    if (_state != State::Playing) return;
    // The voice can end before Advance notices it. Such a source is stopped, not left paused at
    // its end.
    if (VoiceEnded()) {
        Finish();
        return;
    }
    if (_voice) alSourcePause(_voice);
    _state = State::Paused;
}

void AudioSource::UnPause() {
    if (_state != State::Paused) return;
    if (_voice) alSourcePlay(_voice);
    _state = State::Playing;
}

bool AudioSource::VoiceEnded() const {
    // Without a voice the end is found by Advance from _position.
    if (!_voice) return false;
    ALint state = AL_STOPPED;
    alGetSourcei(_voice, AL_SOURCE_STATE, &state);
    return state == AL_STOPPED || state == AL_INITIAL;
}

bool AudioSource::isPlaying() const { return _state == State::Playing && !VoiceEnded(); }

float AudioSource::time() const {
    if (_voice && _state != State::Stopped) {
        if (VoiceEnded()) return 0.0f;
        ALfloat offset = 0.0f;
        alGetSourcef(_voice, AL_SEC_OFFSET, &offset);
        return offset;
    }
    return static_cast<float>(_position);
}

void AudioSource::SetTime(float seconds) {
    double length = _clip ? _clip->length() : 0.0;
    double t = std::isnan(seconds) ? 0.0 : std::clamp(static_cast<double>(seconds), 0.0, length);
    if (_state == State::Stopped) {
        // For a 10 s clip, 4 is stored as the next start and 10 is stored as 0.
        _position = t < length ? t : 0.0;
        return;
    }
    if (t >= length) {
        if (!_loop || length <= 0.0) {
            Finish();
            return;
        }
        // t was already clamped to the length, so the wrap goes to the start: seeking to 12 s in a
        // looped 10 s clip gives 0, not 2.
        t = 0.0;
    }
    _position = t;
    if (_voice) alSourcef(_voice, AL_SEC_OFFSET, static_cast<ALfloat>(t));
}

void AudioSource::Advance(float dt) {
    if (_state != State::Playing) return;
    if (_voice) {
        if (VoiceEnded()) Finish();
        else if (_spatial) RefreshPlacement();
        return;
    }
    double length = _clip ? _clip->length() : 0.0;
    if (length <= 0.0) {
        Finish();
        return;
    }
    // Pitch scales the step: 0.5 s at pitch 2 moves 1 s. A looped 10 s clip that reaches 10.5
    // continues at 0.5 and keeps the overshoot.
    _position += static_cast<double>(dt) * _pitch;
    if (_position < length) return;
    if (_loop)
        _position = std::fmod(_position, length);
    else
        Finish();
}

void AudioSource::DetachFromDevice() {
    if (!_voice) return;
    // The offset must be read while the voice still exists; afterwards _position carries the
    // playback on. The voice is forgotten here, not released.
    if (_state != State::Stopped && !VoiceEnded()) {
        ALfloat offset = 0.0f;
        alGetSourcef(_voice, AL_SEC_OFFSET, &offset);
        _position = offset;
    } else if (_state == State::Playing) {
        _position = _clip ? _clip->length() : 0.0;  // ended: the next pass stops it
    }
    _voice = 0;
}

void AudioSource::SetLowPass(float cutoffHz) {
    _lowPass = true;
    _lowPassCutoff = std::isnan(cutoffHz) ? kNoLowPassCutoff : std::clamp(cutoffHz, 10.0f, kNoLowPassCutoff);
    RefreshLowPass();
}

void AudioSource::ResetLowPass() {
    _lowPass = false;
    _lowPassCutoff = kNoLowPassCutoff;
    RefreshLowPass();
}

float AudioSource::effectiveLowPassCutoff() const {
    // 0 means no filter, so it must not enter the minimum. An own cut-off of 5000 with enabled
    // components at 2000 and 800 gives 800.
    float cutoff = _lowPass ? _lowPassCutoff : 0.0f;
    if (GameObject* go = gameObject()) {
        std::vector<AudioLowPassFilter*> filters;
        go->GetComponents(filters);
        for (AudioLowPassFilter* f : filters)
            if (f->isActiveAndEnabled())
                cutoff = cutoff > 0.0f ? std::min(cutoff, f->cutoffFrequency()) : f->cutoffFrequency();
    }
    return cutoff;
}

void AudioSource::RefreshLowPass() {
    if (_voice) AudioDevice::ApplyLowPass(_voice, effectiveLowPassCutoff());
}

void AudioSource::RefreshPlacement() {
    if (!_voice) return;
    if (_spatial && gameObject()) {
        Vector3 p = transform()->position();
        alSourcei(_voice, AL_SOURCE_RELATIVE, AL_FALSE);
        alSource3f(_voice, AL_POSITION, p.x, p.y, p.z);
    } else {
        // A zero offset relative to the listener keeps the source at the listener wherever that
        // moves.
        alSourcei(_voice, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(_voice, AL_POSITION, 0.0f, 0.0f, 0.0f);
    }
}

}  // namespace Engine
