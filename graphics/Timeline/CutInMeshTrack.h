#pragma once
#include "engine/sequencer/TrackAsset.h"

namespace Quillmoor {

// A track of cut-in mesh clips. Its mixer is made bare: neither the clips
// nor the sequence player are handed to it.
class CutInMeshTrack : public Engine::TrackAsset {
public:
    Engine::Playable CreateTrackMixer(Engine::PlayableGraph& graph, Engine::GameObject* go, int inputCount) override;
};

}  // namespace Quillmoor
