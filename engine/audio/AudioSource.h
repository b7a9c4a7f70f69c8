#pragma once
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/core/Behaviour.h"

namespace Engine {

// Plays one clip at a time. Without a sound device the source keeps its state
// all the same: the play position advances by real (unscaled) frame time at the
// start of each frame, and a clip that is not looped stops at its end.
// Disabling the source, deactivating its object or destroying it stops it.
class AudioSource : public Behaviour {
public:
    // The cut-off that counts as no filtering: the top of human hearing.
    static constexpr float kNoLowPassCutoff = 22000.0f;

    ~AudioSource() override;

    const AudioClipPtr& clip() const { return _clip; }
    // A different clip stops the source.
    void SetClip(AudioClipPtr clip);

    float volume() const { return _volume; }
    // Linear gain, clamped to 0..1.
    void SetVolume(float volume);
    float pitch() const { return _pitch; }
    // Playback speed factor, clamped to 0.05..4; the position advances with it.
    void SetPitch(float pitch);
    bool loop() const { return _loop; }
    void SetLoop(bool loop);
    // Non-spatial sources (the default) play as they are; spatial ones are
    // placed at their transform relative to the listener (mono clips only).
    bool spatial() const { return _spatial; }
    void SetSpatial(bool spatial);

    // Plays the clip from the start (or from a time set while stopped). Does
    // nothing without a clip or on a disabled source.
    void Play();
    // Stops and rewinds.
    void Stop();
    // Pause keeps the position; UnPause resumes from it.
    void Pause();
    void UnPause();

    // Sounding now: false when paused, stopped, or a clip that is not looped
    // has reached its end.
    bool isPlaying() const;
    bool isPaused() const { return _state == State::Paused; }
    // Play position in seconds within the clip.
    float time() const;
    // Seeks; clamped to the clip. Past the end of a clip that is not looped
    // the source stops; looped clips wrap.
    void SetTime(float seconds);

    // The source's own low-pass filter, cut-off in hertz.
    void SetLowPass(float cutoffHz);
    void ResetLowPass();
    bool lowPassEnabled() const { return _lowPass; }
    float lowPassCutoff() const { return _lowPassCutoff; }
    // The cut-off in force: the lowest of the source's own filter and the
    // enabled AudioLowPassFilter components on its object; 0 when none applies.
    float effectiveLowPassCutoff() const;

protected:
    bool WantsUpdates() const override { return false; }
    void OnDisable() override;

private:
    friend class AudioDevice;
    friend class AudioLowPassFilter;
    enum class State { Stopped, Playing, Paused };

    void Advance(float dt);        // per-frame pass
    void DetachFromDevice();       // the device is closing: carry on silently
    void RefreshLowPass();
    void RefreshPlacement();
    bool VoiceEnded() const;
    void Finish();

    AudioClipPtr _clip;
    float _volume = 1.0f;
    float _pitch = 1.0f;
    bool _loop = false;
    bool _spatial = false;
    bool _lowPass = false;
    float _lowPassCutoff = kNoLowPassCutoff;
    State _state = State::Stopped;
    double _position = 0.0;  // simulated position, or where a stopped source will start
    unsigned int _voice = 0;  // device voice while playing or paused with sound
    bool _tracked = false;
};

}  // namespace Engine
