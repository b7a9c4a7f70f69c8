/*
 * Turns a bare sound name into a content path, a clip and a source to play it on, with one host
 * object per channel made in Setup. Music lives in two slots: slot 0 is the current source and
 * slot 1 the one fading out, and a fade tween finishes by emptying its slot. Effects and voices
 * draw idle sources from growing pools. Update then runs once a frame to deliver end-of-play
 * notifications, work out the ducking and write the music volume. Setup has to run first, because
 * without the channel objects no source can be made.
 */
#include "services/SoundManager.h"

#include <algorithm>
#include <stdexcept>

#include "assets/AssetManager.h"
#include "core/GlobalDataManager.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/tween/Tweens.h"

namespace Quillmoor {

namespace {

// The trailing slash matters, as PathOf joins folder and name without a separator: "theme" on the
// music channel becomes "Sounds/Bgm/theme".
constexpr const char* kBgmFolder = "Sounds/Bgm/";
constexpr const char* kSeFolder = "Sounds/Se/";
constexpr const char* kVoiceFolder = "Sounds/Voice/";

// Being noreturn lets the value-returning switches below end in this call without a dummy return
// after it.
[[noreturn]] void ThrowBadType(AudioType type) {
    throw std::invalid_argument("AudioType out of range: " + std::to_string(static_cast<int>(type)));
}

}  // namespace

// The returned reference points into the shared buffer, so it holds only until the next PathOf
// call. A caller that needs two paths at once must copy the first.
const std::string& SoundManager::PathOf(const char* folder, const std::string& name) {
    // One kept buffer: building "Sounds/Se/" + name each play would allocate
    // for every name past the short-string size.
    _path.assign(folder).append(name);
    return _path;
}

SoundManager::ClipRecord SoundManager::LoadClip(const std::string& path) {
    AssetManager* assets = AssetManager::instance();
    if (!assets) {
        Engine::Log::Error("SoundManager: no AssetManager to load " + path);
        return nullptr;
    }
    return assets->Load<Engine::AudioClip>(path, nullptr, nullptr);
}

// With no AssetManager this falls through to LoadClip, which logs the error and returns null, so
// the problem is reported in one place.
SoundManager::ClipRecord SoundManager::FindOrLoadClip(const std::string& path) {
    AssetManager* assets = AssetManager::instance();
    if (assets)
        if (ClipRecord found = assets->GetAsset<Engine::AudioClip>(path)) return found;
    return LoadClip(path);
}

bool SoundManager::ReadStoredVolume(const char* key, float& volume) {
    GlobalDataManager* data = GlobalDataManager::instance();
    // A key of another type is left to the game's start-up, which replaces it.
    return data && data->TryGetFloat(key, volume);
}

void SoundManager::Awake() {
    BehaviourBase::Awake();
    // The manager lives for the whole run, so it carries the game's ears.
    gameObject()->AddComponent<Engine::AudioListener>();
}

// Each table row pairs a channel's name and settings key with the addresses of the members it
// fills, so one loop sets up all three channels the same way. A new channel needs a row here as
// well as a case in each switch on AudioType.
void SoundManager::Setup() {
    struct Channel {
        const char* name;
        const char* volumeKey;
        Engine::Ref<Engine::GameObject>* object;
        Engine::Ref<Engine::AudioLowPassFilter>* filter;
        float* volume;
    };
    const Channel channels[] = {
        {"Bgm", "BgmVolume", &_bgmObject, &_bgmLowPassFilter, &_bgmVolume},
        {"Se", "SeVolume", &_seObject, &_seLowPassFilter, &_seVolume},
        {"Voice", "VoiceVolume", &_voiceObject, &_voiceLowPassFilter, &_voiceVolume},
    };
    for (const Channel& c : channels) {
        Engine::GameObject* o = CreateSceneObject<Engine::AudioLowPassFilter>(c.name);
        // The filter waits, off, until somebody asks for one; then it covers
        // every source of the channel, which all live on this object.
        auto* filter = o->GetComponent<Engine::AudioLowPassFilter>();
        filter->SetCutoffFrequency(LowPassFilterDefaultCutOff);
        filter->SetEnabled(false);
        *c.object = o;
        *c.filter = filter;
        // Read into a local, so a missing key leaves the member at its default, for example 0.7
        // for music.
        float stored = 0.0f;
        if (ReadStoredVolume(c.volumeKey, stored)) *c.volume = stored;
    }
    _bgmSources[0].reset();
    _bgmSources[1].reset();
    _seSources.reserve(16);
    _voiceSources.reserve(2);
    _audioClipList.reserve(16);
    _deleteCallBackList.reserve(8);
}

float SoundManager::GetVolume(AudioType audioType) const {
    switch (audioType) {
        case AudioType::Bgm: return _bgmVolume;
        case AudioType::Se: return _seVolume;
        case AudioType::Voice: return _voiceVolume;
    }
    ThrowBadType(audioType);
}

void SoundManager::SetVolume(AudioType audioType, float volume) {
    switch (audioType) {
        case AudioType::Bgm:
            // The outgoing music is finished off first. Otherwise the loop below would raise a
            // half-faded source in slot 1 back to the full new volume.
            CompleteFadeOut();
            _bgmVolume = volume;
            for (auto& slot : _bgmSources)
                if (slot) slot->SetVolume(volume);
            break;
        case AudioType::Se:
            _seVolume = volume;
            for (auto& s : _seSources) s->SetVolume(volume);
            break;
        case AudioType::Voice:
            _voiceVolume = volume;
            for (auto& s : _voiceSources) s->SetVolume(volume);
            break;
    }
}

// Fills slot 0, overwriting whatever it holds, so a caller that wants the old music to fade must
// move it to slot 1 beforehand. Returns null only when Setup has not run.
AudioController* SoundManager::MakeBgmSource(bool isLoop) {
    if (!_bgmObject) {
        Engine::Log::Error("SoundManager: Setup has not run");
        return nullptr;
    }
    // Moving the spare leaves _bgmSpare empty, so it serves one music only until ReserveSources
    // makes another. Loop and volume are set again because the spare was made looping, and
    // SetVolume does not reach it if the volume changed since.
    if (_bgmSpare && _bgmSpare->source()) {
        _bgmSources[0] = std::move(_bgmSpare);
        _bgmSources[0]->source()->SetLoop(isLoop);
        _bgmSources[0]->SetVolume(_bgmVolume);
        return _bgmSources[0].get();
    }
    _bgmSources[0] = std::make_unique<AudioController>();
    _bgmSources[0]->Setup(_bgmObject.get(), _bgmVolume, isLoop);
    return _bgmSources[0].get();
}

void SoundManager::CompleteFadeOut() {
    // Copied first: the completion step clears the field while Complete runs.
    Engine::Tween running = _fadeOutTween;
    _fadeOutTween = {};
    if (running) running.Complete();
}

// Fades whatever is in slot 1. The caller must first call CompleteFadeOut and then move the source
// in: a fade still running from before would act on the newcomer and destroy it when it completed.
void SoundManager::StartFadeOut(float from, float duration, bool stopFirst) {
    _fadeOutTween = Engine::Tweens::To(
                        [this](float v) {
                            if (_bgmSources[1]) _bgmSources[1]->SetVolume(v);
                        },
                        from, 0.0f, duration)
                        .SetLink(gameObject())
                        .OnComplete([this, stopFirst] {
                            // Destroy comes before the reset, while the controller is still there
                            // to release its source. Clearing the handle last marks that no
                            // fade-out is running.
                            if (_bgmSources[1]) {
                                if (stopFirst) _bgmSources[1]->Stop();
                                _bgmSources[1]->Destroy();
                            }
                            _bgmSources[1].reset();
                            _fadeOutTween = {};
                        });
}

// The insert is the last condition tested, so a path is remembered only once it has really failed.
// A null record counts as a failure, while a record that is still loading gives null without a
// warning and may yet warn later.
Engine::AudioClipPtr SoundManager::UsableClip(const ClipRecord& record, const std::string& path) {
    Engine::AudioClipPtr clip = ClipOf(record);
    // A request still loading is not a failure (and is not heard either).
    if (!clip && (!record || record->IsError()) && _warnedPaths.insert(path).second)
        Engine::Log::Warning("Load Failed! path = " + path);
    return clip;
}

void SoundManager::PlayBGM(const std::string& soundFileName, float fadeTime, bool isLoop) {
    const std::string& path = PathOf(kBgmFolder, soundFileName);
    Engine::AudioClipPtr clip = UsableClip(FindOrLoadClip(path), path);
    if (!_bgmSources[0] && !MakeBgmSource(isLoop)) return;
    AudioController* current = _bgmSources[0].get();
    // Asking for the music that is already playing neither restarts it nor changes its volume,
    // even if a fade time is given.
    if (current->isPlaying() && current->clip() == clip) return;

    if (fadeTime <= 0.0f) {
        current->Play(clip);
        if (clip) NotifyPlay(AudioType::Bgm, soundFileName);
        return;
    }
    // Order matters: the old fade-out is completed to empty slot 1, the current source moves
    // there, and only then is slot 0 refilled. If nothing is playing there is nothing to fade out,
    // and the source in slot 0 is used again.
    if (current->isPlaying()) {
        CompleteFadeOut();
        _bgmSources[1] = std::move(_bgmSources[0]);
        MakeBgmSource(isLoop);
        StartFadeOut(_bgmVolume, fadeTime, false);
    }
    // An earlier fade-in is completed before Play, not after. Its setter writes to slot 0, which
    // may already be the new source, and the silent start below then overrides that volume.
    Engine::Tween fadeIn = _fadeInTween;
    _fadeInTween = {};
    if (fadeIn) fadeIn.Complete();

    // Starts silent: the fade brings it up from nothing.
    _bgmSources[0]->Play(clip, 0.0f);
    if (clip) NotifyPlay(AudioType::Bgm, soundFileName);
    _fadeInTween = Engine::Tweens::To(
                       [this](float v) {
                           if (_bgmSources[0]) _bgmSources[0]->SetVolume(v);
                       },
                       0.0f, _bgmVolume, fadeTime)
                       .SetLink(gameObject())
                       .OnComplete([this] { _fadeInTween = {}; });
}

// A positive fade empties slot 0 at once, so IsPlayingBgm is false and GetBgmTime is 0 while the
// old music can still be heard fading.
void SoundManager::StopBgm(float fadeOutTime) {
    if (fadeOutTime <= 0.0f) {
        if (_bgmSources[0]) _bgmSources[0]->Stop();
        return;
    }
    CompleteFadeOut();
    _bgmSources[1] = std::move(_bgmSources[0]);
    if (!_bgmSources[1]) return;
    // Starts from the source's present volume rather than the channel's, so music ducked to 0.35
    // fades from 0.35 without first jumping up to 0.7.
    StartFadeOut(_bgmSources[1]->volume(), fadeOutTime, true);
}

// Pause and resume touch slot 0 only; an outgoing source carries on with its fade.
void SoundManager::PauseBgm() {
    if (_bgmSources[0]) _bgmSources[0]->Pause();
}

void SoundManager::ResumeBgm() {
    if (_bgmSources[0]) _bgmSources[0]->Resume();
}

bool SoundManager::IsPlayingBgm(const std::string& bgmName) const {
    return _bgmSources[0] && _bgmSources[0]->audioName() == bgmName;
}

float SoundManager::GetBgmTime() const { return _bgmSources[0] ? _bgmSources[0]->time() : 0.0f; }

// Shares _fadeOutTween with the outgoing fade, so at most one fade-out is tracked at a time. Its
// completion only clears the handle and leaves the source in its slot.
void SoundManager::FadeOutBgmVolume(float fadeOutTime) {
    if (!_bgmSources[0]) return;
    // A running fade-out is finished rather than dropped: left running without
    // a handle it could no longer be finished and would outlive its source slot.
    CompleteFadeOut();
    _fadeOutTween = Engine::Tweens::To(
                        [this](float v) {
                            if (_bgmSources[0]) _bgmSources[0]->SetVolume(v);
                        },
                        _bgmSources[0]->volume(), 0.0f, fadeOutTime)
                        .SetLink(gameObject())
                        .OnComplete([this] { _fadeOutTween = {}; });
}

// Returns the first source that is not playing, or adds one: three overlapping effects lead to
// three sources, and a later one reuses whichever is idle. Taking a source does not reserve it, so
// the caller must start it before asking for another. The volume is set on reuse as well as on
// creation.
AudioController* SoundManager::TakeIdleSource(std::vector<std::unique_ptr<AudioController>>& pool,
                                              Engine::GameObject* channelObject, float volume) {
    for (auto& s : pool) {
        if (!s->isPlaying()) {
            s->SetVolume(volume);
            return s.get();
        }
    }
    if (!channelObject) {
        Engine::Log::Error("SoundManager: Setup has not run");
        return nullptr;
    }
    // Held by unique_ptr so each controller keeps its address when the vector grows; pending
    // callbacks store plain pointers to them.
    auto& made = pool.emplace_back(std::make_unique<AudioController>());
    made->Setup(channelObject, volume, false);
    return made.get();
}

void SoundManager::PlaySE(const std::string& soundFileName, std::function<void()> onPlayEnd) {
    const std::string& path = PathOf(kSeFolder, soundFileName);
    ClipRecord record = LoadClip(path);
    Engine::AudioClipPtr clip = UsableClip(record, path);
    AudioController* source = TakeIdleSource(_seSources, _seObject.get(), _seVolume);
    if (!source) return;
    source->Play(clip);
    if (clip) NotifyPlay(AudioType::Se, soundFileName);
    _audioClipList.push_back(record);
    // Registered even when the clip is null, so the caller's notification does not depend on the
    // load having succeeded. Update calls it once the source reports that it is not playing.
    if (onPlayEnd) _callbackList.push_back(std::make_shared<Callback>(source, std::move(onPlayEnd)));
}

bool SoundManager::IsPlayingSE(const std::string& name) const {
    return std::any_of(_seSources.begin(), _seSources.end(), [&](const auto& s) { return s->IsPlaying(name); });
}

// Walks the whole pool, since the same effect can be held by several sources at once.
void SoundManager::StopSE(const std::string& name) {
    for (auto& s : _seSources)
        if (s->IsPlaying(name)) s->Stop();
}

void SoundManager::PlayVoice(const std::string& soundFileName) {
    const std::string& path = PathOf(kVoiceFolder, soundFileName);
    ClipRecord record = LoadClip(path);
    Engine::AudioClipPtr clip = UsableClip(record, path);
    if (record && std::find(_audioClipList.begin(), _audioClipList.end(), record) != _audioClipList.end()) return;
    AudioController* source = TakeIdleSource(_voiceSources, _voiceObject.get(), _voiceVolume);
    if (!source) return;
    source->Play(clip);
    if (clip) NotifyPlay(AudioType::Voice, soundFileName);
}

bool SoundManager::IsPlayingVoice() const {
    return std::any_of(_voiceSources.begin(), _voiceSources.end(), [](const auto& s) { return s->isPlaying(); });
}

bool SoundManager::IsPlayingVoice(const std::string& name) const {
    return std::any_of(_voiceSources.begin(), _voiceSources.end(),
                       [&](const auto& s) { return s->IsPlaying(name); });
}

void SoundManager::StopVoice(const std::string& name) {
    for (auto& s : _voiceSources)
        if (s->audioName() == name) s->Stop();
}

void SoundManager::StopVoiceAll() {
    for (auto& s : _voiceSources) s->Stop();
}

// The counts are totals that include busy sources: with 3 effect sources present and 8 asked for,
// 5 are made. Asking for fewer than exist removes none.
void SoundManager::ReserveSources(std::size_t effects, std::size_t voices) {
    const struct {
        std::vector<std::unique_ptr<AudioController>>* pool;
        Engine::GameObject* channel;
        float volume;
        std::size_t count;
    } channels[] = {{&_seSources, _seObject.get(), _seVolume, effects},
                    {&_voiceSources, _voiceObject.get(), _voiceVolume, voices}};
    for (const auto& c : channels) {
        if (!c.channel) {
            Engine::Log::Error("SoundManager: Setup has not run");
            return;
        }
        c.pool->reserve(c.count);
        while (c.pool->size() < c.count) c.pool->emplace_back(std::make_unique<AudioController>())->Setup(c.channel, c.volume, false);
    }
    if (!_bgmObject) return;
    // A spare that has lost its underlying source is replaced; a usable one is kept, so repeated
    // calls do not pile up sources.
    if (!_bgmSpare || !_bgmSpare->source()) {
        _bgmSpare = std::make_unique<AudioController>();
        _bgmSpare->Setup(_bgmObject.get(), _bgmVolume, true);
    }
}

void SoundManager::Preload(AudioType audioType, const std::string& soundFileName) {
    const char* folder = nullptr;
    switch (audioType) {
        case AudioType::Bgm: folder = kBgmFolder; break;
        case AudioType::Se: folder = kSeFolder; break;
        case AudioType::Voice: folder = kVoiceFolder; break;
    }
    // A null folder means no case matched, so the bad value is refused before any path is built.
    if (!folder) ThrowBadType(audioType);
    // Uses ClipOf rather than UsableClip, so a failed preload does not use up the single warning
    // that the later play call would give. A clip that is not ready yet is skipped.
    if (Engine::AudioClipPtr clip = ClipOf(FindOrLoadClip(PathOf(folder, soundFileName))))
        Engine::AudioDevice::Prepare(*clip);
}

// Null until Setup has run, which makes setting or resetting a filter before then a silent no-op.
Engine::AudioLowPassFilter* SoundManager::LowPassFilterOf(AudioType type) const {
    switch (type) {
        case AudioType::Bgm: return _bgmLowPassFilter.get();
        case AudioType::Se: return _seLowPassFilter.get();
        case AudioType::Voice: return _voiceLowPassFilter.get();
    }
    ThrowBadType(type);
}

void SoundManager::SetLowPassFilter(AudioType type, float cut) {
    if (auto* filter = LowPassFilterOf(type)) {
        // The cutoff is set before enabling, so the filter does not come on with its previous
        // value.
        filter->SetCutoffFrequency(cut);
        filter->SetEnabled(true);
    }
}

void SoundManager::ResetLowPassFilter(AudioType type) {
    if (auto* filter = LowPassFilterOf(type)) {
        filter->SetCutoffFrequency(LowPassFilterDefaultCutOff);
        filter->SetEnabled(false);
    }
}

// Runs inside the play call, after the source was told to play. The enabled check avoids building
// the event's fields when nobody is tracing.
void SoundManager::NotifyPlay(AudioType type, const std::string& name) const {
    if (Engine::Trace::enabled()) {
        const char* channel = type == AudioType::Bgm ? "Bgm" : type == AudioType::Se ? "Se" : "Voice";
        Engine::Trace::Emit("sound", {{"channel", channel}, {"name", name}});
    }
    if (onPlay) onPlay(type, name);
}

void SoundManager::Update() {
    // End-of-play notifications. Only those pending when the walk began are
    // looked at; one registered from inside a notification waits a frame.
    _deleteCallBackList.clear();
    const std::size_t pending = _callbackList.size();
    for (std::size_t i = 0; i < pending; ++i) {
        // A copy of the shared pointer, not a reference: the notification may call PlaySE, which
        // can grow _callbackList and move its elements.
        std::shared_ptr<Callback> callback = _callbackList[i];
        if (callback->target()->isPlaying()) continue;
        if (callback->onPlayEnd()) callback->onPlayEnd()();
        _deleteCallBackList.push_back(std::move(callback));
    }
    // Removal waits until the walk is over, so the indexes above stay valid. Matching by pointer
    // leaves alone any callbacks added during the walk.
    if (!_deleteCallBackList.empty()) {
        std::erase_if(_callbackList, [this](const std::shared_ptr<Callback>& c) {
            return std::find(_deleteCallBackList.begin(), _deleteCallBackList.end(), c) != _deleteCallBackList.end();
        });
    }

    // Music makes room for voices, and comes back slowly once they are done.
    if (IsPlayingVoice()) {
        // A recovery still under way is killed, or its setter would keep raising the factor while
        // the voice speaks. The drop to half is immediate; only the way back is gradual.
        if (_bgmDuckingTweenerForVoice) _bgmDuckingTweenerForVoice.Kill();
        _bgmDuckingTweenerForVoice = {};
        _bgmDuckingForVoice = 0.5f;
    } else if (!_bgmDuckingTweenerForVoice && _bgmDuckingForVoice < 1.0f) {
        // Starts once, when no voice sounds and the factor is below 1; the live handle keeps later
        // frames from restarting it. The getter makes it begin from the current factor, here 0.5,
        // and reach 1 in one second.
        _bgmDuckingTweenerForVoice =
            Engine::Tweens::To([this] { return _bgmDuckingForVoice; }, [this](float v) { _bgmDuckingForVoice = v; },
                               1.0f, 1.0f)
                .SetLink(gameObject())
                .OnComplete([this] {
                    _bgmDuckingTweenerForVoice = {};
                    _bgmDuckingForVoice = 1.0f;
                });
    }

    // Recomputed from the set volume each frame, so ducking never alters _bgmVolume itself: 0.7 *
    // 1 * 0.5 gives 0.35. Slot 1 is left out, as its volume belongs to the fade-out.
    if (_bgmSources[0]) _bgmSources[0]->SetVolume(_bgmVolume * _bgmDuckingForSe * _bgmDuckingForVoice);
}

// The records are kept for the current frame only; clearing them also gives up this list's share
// in their ownership.
void SoundManager::LateUpdate() { _audioClipList.clear(); }

}  // namespace Quillmoor
