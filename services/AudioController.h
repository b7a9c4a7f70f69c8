#pragma once
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Ref.h"

namespace Engine {
class GameObject;
}

namespace Quillmoor {

// One audio source of the sound manager, with the few operations its channels
// need. Reads as silent and without a clip once its source is gone.
class AudioController {
public:
    // Adds a new audio source to `targetObject`.
    void Setup(Engine::GameObject* targetObject, float volume, bool isLoop);

    bool isPlaying() const;
    Engine::AudioClipPtr clip() const;
    // The clip's name, empty without a clip.
    std::string audioName() const;
    float volume() const;
    void SetVolume(float volume);
    float time() const;

    void Play();
    void Play(Engine::AudioClipPtr clip);
    void Play(Engine::AudioClipPtr clip, float volume);
    // Stops and clears the clip, so that the source reads as free and nameless.
    void Stop();
    void Pause();
    void Resume();
    // Removes the audio source component from its object.
    void Destroy();
    bool IsPlaying(const std::string& audioName) const;

    Engine::AudioSource* source() const { return _audioSource.get(); }

private:
    Engine::Ref<Engine::AudioSource> _audioSource;
};

}  // namespace Quillmoor
