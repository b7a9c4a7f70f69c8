/*
 * Creates a lyric clip's graph node with zero inputs, leaving the owner unused.
 */
#include "graphics/Timeline/LyricClip.h"

#include "engine/sequencer/PlayableGraph.h"

namespace Quillmoor {

Engine::Playable LyricClip::CreatePlayable(Engine::PlayableGraph& graph, Engine::GameObject*) {
    return graph.Create<LyricBehaviour>(0);
}

}  // namespace Quillmoor
