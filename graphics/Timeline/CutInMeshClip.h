#pragma once
#include <memory>
#include <span>

#include "engine/sequencer/PlayableAsset.h"
#include "graphics/Timeline/CutInMeshBehaviour.h"

namespace Quillmoor {

// A clip of a cut-in mesh track, with access to its outline's points. An
// index outside the list throws std::out_of_range.
class CutInMeshClip : public Engine::PlayableAsset {
public:
    std::shared_ptr<CutInMeshBehaviour> behaviour = std::make_shared<CutInMeshBehaviour>();

    Engine::Playable CreatePlayable(Engine::PlayableGraph& graph, Engine::GameObject* owner) override;
    Engine::ClipCaps clipCaps() const override { return Engine::ClipCaps::None; }

    int positionCount() const { return static_cast<int>(behaviour->positions.size()); }
    Engine::Vector2 GetPosition(int index) const;
    // Copies every point into `array` from its start; throws
    // std::out_of_range when the array is too short.
    void GetPositions(std::span<Engine::Vector2> array) const;
    void SetPosition(int index, Engine::Vector2 position);
    // The list becomes a copy of `array`.
    void SetPositions(std::span<const Engine::Vector2> array);
};

}  // namespace Quillmoor
