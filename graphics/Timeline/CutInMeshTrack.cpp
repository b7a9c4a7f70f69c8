/*
 * Creates the mixer node for a cut-in track, passing on the input count and leaving the object
 * unused.
 */
#include "graphics/Timeline/CutInMeshTrack.h"

#include "engine/sequencer/PlayableGraph.h"
#include "graphics/Timeline/CutInMeshMixerBehaviour.h"

namespace Quillmoor {

Engine::Playable CutInMeshTrack::CreateTrackMixer(Engine::PlayableGraph& graph, Engine::GameObject*, int inputCount) {
    return graph.Create<CutInMeshMixerBehaviour>(inputCount);
}

}  // namespace Quillmoor
