#pragma once
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "assets/Asset.h"
#include "core/SingletonBehaviour.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioLowPassFilter.h"
#include "engine/core/Ref.h"
#include "engine/tween/Tween.h"
#include "services/AudioController.h"
#include "services/AudioType.h"

namespace Engine {
class GameObject;
}

namespace Quillmoor {

// Plays every sound of the game on three channels: music (one current source
// and, while it fades out, one outgoing source), effects and voices (pools of
// sources that grow on demand and are reused once idle). Callers name a sound
// by its bare file name; each channel has its own content folder and volume.
// Music is halved while any voice sounds and brought back over a second after.
class SoundManager : public SingletonBehaviour<SoundManager> {
    ENGINE_COMPONENT(SoundManager, BehaviourBase)
public:
    static constexpr float DefaultBgmVolume = 0.7f;
    static constexpr float DefaultSeVolume = 1.0f;
    static constexpr float DefaultVoiceVolume = 0.8f;
    static constexpr float LowPassFilterDefaultCutOff = 22000.0f;

    // A pending end-of-play notification for one effect source.
    class Callback {
    public:
        Callback(AudioController* target, std::function<void()> onPlayEnd)
            : _target(target), _onPlayEnd(std::move(onPlayEnd)) {}
        AudioController* target() const { return _target; }
        const std::function<void()>& onPlayEnd() const { return _onPlayEnd; }

    private:
        AudioController* _target;
        std::function<void()> _onPlayEnd;
    };

    // Told of every sound the manager starts, with its channel and the name the
    // caller gave. A clip that could not be loaded starts nothing: it is named
    // in a warning, once per path, and neither told here nor traced.
    std::function<void(AudioType, const std::string&)> onPlay;

    // Creates the channel objects "Bgm", "Se" and "Voice" under the manager and
    // takes the stored channel volumes. Call once, before playing anything.
    void Setup();

    // std::invalid_argument for a value that is no channel.
    float GetVolume(AudioType audioType) const;
    // Applies to the channel's sources at once; not saved. A value that is no
    // channel changes nothing.
    void SetVolume(AudioType audioType, float volume);

    // Music. A fade time of 0 or less switches at once on the current source,
    // keeping its volume and looping; a positive one cross-fades onto a new source.
    void PlayBGM(const std::string& soundFileName, float fadeTime, bool isLoop);
    // 0 or less: stops the current source and keeps it for the next music.
    // Positive: fades it out as the outgoing source; the next music gets a new one.
    void StopBgm(float fadeOutTime);
    void PauseBgm();
    void ResumeBgm();
    // The current source holds this music (paused or ended but not stopped counts).
    bool IsPlayingBgm(const std::string& bgmName) const;
    float GetBgmTime() const;
    // Fades the current music to volume 0; it keeps playing. A fade-out still
    // running is finished first.
    void FadeOutBgmVolume(float fadeOutTime);

    // Effects. `onPlayEnd`, when given, is called in the first frame in which
    // the effect's source no longer sounds (ended, stopped or paused).
    void PlaySE(const std::string& soundFileName, std::function<void()> onPlayEnd = nullptr);
    // Some effect source holds this clip, sounding or not.
    bool IsPlayingSE(const std::string& name) const;
    void StopSE(const std::string& name);

    // Voices. They do not cut each other off.
    void PlayVoice(const std::string& soundFileName);
    bool IsPlayingVoice() const;
    // Some voice source holds this clip, sounding or not.
    bool IsPlayingVoice(const std::string& name) const;
    void StopVoice(const std::string& name);
    void StopVoiceAll();

    // Loads and decodes the sound (and puts it on the device) ahead of its
    // first play, so that play does not stall on it. Quiet when the file is
    // missing: the play call reports that. std::invalid_argument for a value
    // that is no channel.
    void Preload(AudioType audioType, const std::string& soundFileName);
    // Makes idle sources ahead, up to this many effect and voice sources in
    // all, and one for the next music: a play call that finds one idle makes
    // nothing in its frame.
    void ReserveSources(std::size_t effects, std::size_t voices);

    // std::invalid_argument for a value that is no channel.
    void SetLowPassFilter(AudioType type, float cut);
    void ResetLowPassFilter(AudioType type);

protected:
    void Awake() override;
    void Update() override;
    void LateUpdate() override;

private:
    // What the asset loader hands back for a path; kept per effect started this frame.
    using ClipRecord = std::shared_ptr<Asset<Engine::AudioClip>>;
    static ClipRecord LoadClip(const std::string& path);
    const std::string& PathOf(const char* folder, const std::string& name);
    std::string _path;
    // The cached record when there is one, else a load.
    static ClipRecord FindOrLoadClip(const std::string& path);
    static Engine::AudioClipPtr ClipOf(const ClipRecord& record) { return record ? record->Get() : nullptr; }
    static bool ReadStoredVolume(const char* key, float& volume);

    AudioController* MakeBgmSource(bool isLoop);
    AudioController* TakeIdleSource(std::vector<std::unique_ptr<AudioController>>& pool,
                                    Engine::GameObject* channelObject, float volume);
    void CompleteFadeOut();
    void StartFadeOut(float from, float duration, bool stopFirst);
    Engine::AudioLowPassFilter* LowPassFilterOf(AudioType type) const;
    void NotifyPlay(AudioType type, const std::string& name) const;
    // The clip of `record`, loaded from `path`; null when it has none, with a
    // warning the first time a path fails to load.
    Engine::AudioClipPtr UsableClip(const ClipRecord& record, const std::string& path);

    std::array<std::unique_ptr<AudioController>, 2> _bgmSources;
    std::unique_ptr<AudioController> _bgmSpare;  // made ahead (ReserveSources) for the next music
    std::vector<std::unique_ptr<AudioController>> _seSources;
    std::vector<std::unique_ptr<AudioController>> _voiceSources;
    std::vector<ClipRecord> _audioClipList;
    Engine::Tween _fadeInTween;
    Engine::Tween _fadeOutTween;
    float _bgmVolume = DefaultBgmVolume;
    float _seVolume = DefaultSeVolume;
    float _voiceVolume = DefaultVoiceVolume;
    float _bgmDuckingForSe = 1.0f;
    float _bgmDuckingForVoice = 1.0f;
    Engine::Tween _bgmDuckingTweenerForVoice;
    Engine::Ref<Engine::GameObject> _bgmObject;
    Engine::Ref<Engine::GameObject> _seObject;
    Engine::Ref<Engine::GameObject> _voiceObject;
    std::vector<std::shared_ptr<Callback>> _callbackList;
    Engine::Ref<Engine::AudioLowPassFilter> _bgmLowPassFilter;
    Engine::Ref<Engine::AudioLowPassFilter> _seLowPassFilter;
    Engine::Ref<Engine::AudioLowPassFilter> _voiceLowPassFilter;
    std::vector<std::shared_ptr<Callback>> _deleteCallBackList;
    std::unordered_set<std::string> _warnedPaths;
};

}  // namespace Quillmoor
