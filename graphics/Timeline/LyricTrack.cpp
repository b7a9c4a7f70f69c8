/*
 * Creates the lyric mixer and fills it before returning it, with the track's clips and the
 * director found on `go`. Without a director the mixer finds no current clip.
 */
#include "graphics/Timeline/LyricTrack.h"

#include "engine/core/GameObject.h"
#include "engine/sequencer/PlayableGraph.h"
#include "graphics/Timeline/LyricMixerBehaviour.h"

namespace Quillmoor {

Engine::Playable LyricTrack::CreateTrackMixer(Engine::PlayableGraph& graph, Engine::GameObject* go, int inputCount) {
    Engine::Playable mixer = graph.Create<LyricMixerBehaviour>(inputCount);
    auto* behaviour = mixer.GetBehaviour<LyricMixerBehaviour>();
    behaviour->SetClips(GetClips());
    behaviour->SetDirector(go ? go->GetComponent<Engine::PlayableDirector>() : nullptr);
    return mixer;
}

}  // namespace Quillmoor
