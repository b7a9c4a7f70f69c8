/*
 * Forwards to the audio device, which holds the volume and current listener; both disabling and
 * destruction withdraw this one.
 */
#include "engine/audio/AudioListener.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioDevice.h"

namespace Engine {

AudioListener::~AudioListener() { AudioDevice::ForgetListener(this); }

void AudioListener::SetVolume(float volume) {
    // NaN would pass through the clamp, so it becomes silence.
    AudioDevice::SetListenerVolume(std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f));
}

float AudioListener::volume() { return AudioDevice::listenerVolume(); }

void AudioListener::OnEnable() { AudioDevice::SetListener(this); }

void AudioListener::OnDisable() { AudioDevice::ForgetListener(this); }

}  // namespace Engine
