/*
 * Gives checked access to the outline points held in the clip's `behaviour`. The single-point
 * calls pass through CheckIndex first, and only SetPositions changes how many points there are.
 */
#include "graphics/Timeline/CutInMeshClip.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "engine/sequencer/PlayableGraph.h"

namespace Quillmoor {

namespace {

void CheckIndex(int index, int count) {
    // Tested while still signed, because a negative index cast to std::size_t would turn into a
    // huge one.
    if (index < 0 || index >= count)
        throw std::out_of_range("cut-in point " + std::to_string(index) + " of " + std::to_string(count));
}

}  // namespace

Engine::Playable CutInMeshClip::CreatePlayable(Engine::PlayableGraph& graph, Engine::GameObject*) {
    return graph.Create<CutInMeshBehaviour>(0);
}

Engine::Vector2 CutInMeshClip::GetPosition(int index) const {
    CheckIndex(index, positionCount());
    return behaviour->positions[static_cast<std::size_t>(index)];
}

void CutInMeshClip::GetPositions(std::span<Engine::Vector2> array) const {
    // Checked before copying, so a short array is left unwritten; in a longer one the extra
    // elements keep their values.
    if (array.size() < behaviour->positions.size())
        throw std::out_of_range("an array of " + std::to_string(array.size()) + " cannot hold " +
                                std::to_string(behaviour->positions.size()) + " cut-in points");
    std::copy(behaviour->positions.begin(), behaviour->positions.end(), array.begin());
}

void CutInMeshClip::SetPosition(int index, Engine::Vector2 position) {
    CheckIndex(index, positionCount());
    behaviour->positions[static_cast<std::size_t>(index)] = position;
}

void CutInMeshClip::SetPositions(std::span<const Engine::Vector2> array) {
    // `array` must not view this same list, since assign may not read from the vector it is
    // replacing.
    behaviour->positions.assign(array.begin(), array.end());
}

}  // namespace Quillmoor
