/*
 * Counts the clips it holds on each processed frame, or 0 without a director.
 */
#include "graphics/Timeline/CutInMeshMixerBehaviour.h"

namespace Quillmoor {

void CutInMeshMixerBehaviour::ProcessFrame(Engine::Playable&, const Engine::FrameData&, void*) {
    _visited = 0;
    if (!_director.get()) return;
    for ([[maybe_unused]] const auto& clip : _clips) ++_visited;
}

}  // namespace Quillmoor
