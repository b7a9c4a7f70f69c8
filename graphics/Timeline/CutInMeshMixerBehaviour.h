#pragma once
#include <vector>

#include "engine/core/Ref.h"
#include "engine/sequencer/PlayableBehaviour.h"
#include "engine/sequencer/PlayableDirector.h"
#include "engine/sequencer/TimelineClip.h"

namespace Quillmoor {

// The mixer of a cut-in mesh track. It draws nothing; the track leaves its
// clips and player unset, so it returns at once.
class CutInMeshMixerBehaviour : public Engine::PlayableBehaviour {
public:
    const std::vector<Engine::TimelineClip>& Clips() const { return _clips; }
    void SetClips(std::vector<Engine::TimelineClip> clips) { _clips = std::move(clips); }
    Engine::PlayableDirector* Director() const { return _director.get(); }
    void SetDirector(Engine::PlayableDirector* director) { _director = director; }

    // Clips looked at by the last processed frame (0 without a player).
    int visitedClipCount() const { return _visited; }

    void ProcessFrame(Engine::Playable& playable, const Engine::FrameData& info, void* playerData) override;

private:
    std::vector<Engine::TimelineClip> _clips;
    Engine::Ref<Engine::PlayableDirector> _director;
    int _visited = 0;
};

}  // namespace Quillmoor
