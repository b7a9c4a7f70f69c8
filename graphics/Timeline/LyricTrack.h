#pragma once
#include "engine/sequencer/TrackAsset.h"

namespace Quillmoor {

// A track of lyric clips; its mixer knows the clips and the sequence player.
class LyricTrack : public Engine::TrackAsset {
public:
    Engine::Playable CreateTrackMixer(Engine::PlayableGraph& graph, Engine::GameObject* go, int inputCount) override;
};

}  // namespace Quillmoor
