#pragma once
#include <vector>

#include "engine/core/Ref.h"
#include "engine/sequencer/PlayableBehaviour.h"
#include "engine/sequencer/PlayableDirector.h"
#include "engine/sequencer/TimelineClip.h"

namespace Quillmoor {

// The mixer of a lyric track: works out which clip is current at the
// player's time. It shows nothing itself.
class LyricMixerBehaviour : public Engine::PlayableBehaviour {
public:
    const std::vector<Engine::TimelineClip>& Clips() const { return _clips; }
    void SetClips(std::vector<Engine::TimelineClip> clips) { _clips = std::move(clips); }
    Engine::PlayableDirector* Director() const { return _director.get(); }
    void SetDirector(Engine::PlayableDirector* director) { _director = director; }

    // The clip found current at the last processed frame, -1 for none.
    int currentClipIndex() const { return _current; }

    // A clip is current while its progress, (time - start) / duration, lies
    // strictly between 0 and 1.
    static bool IsCurrent(const Engine::TimelineClip& clip, double time);

    void ProcessFrame(Engine::Playable& playable, const Engine::FrameData& info, void* playerData) override;

private:
    std::vector<Engine::TimelineClip> _clips;
    Engine::Ref<Engine::PlayableDirector> _director;
    int _current = -1;
};

}  // namespace Quillmoor
