/*
 * Wraps a single AudioSource that Setup creates on a given object. Before Setup and after Destroy
 * there is no source: commands do nothing, and the getters give false, null, an empty name or 0.
 * What is loaded is known only from the source's clip.
 */
#include "services/AudioController.h"

#include "engine/core/GameObject.h"

namespace Quillmoor {

// targetObject must not be null.
void AudioController::Setup(Engine::GameObject* targetObject, float volume, bool isLoop) {
    auto* source = targetObject->AddComponent<Engine::AudioSource>();
    source->SetLoop(isLoop);
    source->SetVolume(volume);
    _audioSource = source;
}

bool AudioController::isPlaying() const { return _audioSource && _audioSource->isPlaying(); }

Engine::AudioClipPtr AudioController::clip() const { return _audioSource ? _audioSource->clip() : nullptr; }

std::string AudioController::audioName() const {
    auto c = clip();
    return c ? c->name() : std::string();
}

float AudioController::volume() const { return _audioSource ? _audioSource->volume() : 0.0f; }

void AudioController::SetVolume(float volume) {
    if (_audioSource) _audioSource->SetVolume(volume);
}

float AudioController::time() const { return _audioSource ? _audioSource->time() : 0.0f; }

void AudioController::Play() {
    if (_audioSource) _audioSource->Play();
}

void AudioController::Play(Engine::AudioClipPtr clip) {
    if (!_audioSource) return;
    _audioSource->SetClip(std::move(clip));
    _audioSource->Play();
}

void AudioController::Play(Engine::AudioClipPtr clip, float volume) {
    if (!_audioSource) return;
    // Set before the sound starts; it also stays in force for later plays that give no volume.
    _audioSource->SetVolume(volume);
    Play(std::move(clip));
}

void AudioController::Stop() {
    if (!_audioSource || !_audioSource->clip()) return;
    _audioSource->Stop();
    // Dropping the clip empties audioName and ends the match in IsPlaying. Pause keeps it, so
    // Resume has something to continue.
    _audioSource->SetClip(nullptr);
}

void AudioController::Pause() {
    if (_audioSource) _audioSource->Pause();
}

void AudioController::Resume() {
    if (_audioSource) _audioSource->UnPause();
}

void AudioController::Destroy() {
    if (_audioSource) Engine::Object::Destroy(_audioSource.get());
    _audioSource = nullptr;
}

bool AudioController::IsPlaying(const std::string& audioName) const {
    auto c = clip();
    // Compares the assigned clip, not the playback state, so a paused sound still matches its
    // name.
    return c && c->name() == audioName;
}

}  // namespace Quillmoor
