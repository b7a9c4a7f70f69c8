#pragma once
#include <memory>

#include "engine/sequencer/PlayableAsset.h"
#include "graphics/Timeline/LyricBehaviour.h"

namespace Quillmoor {

// A clip of a lyric track. Its `behaviour` holds the authored line; the node
// built for a play graph gets a fresh behaviour of its own.
class LyricClip : public Engine::PlayableAsset {
public:
    std::shared_ptr<LyricBehaviour> behaviour = std::make_shared<LyricBehaviour>();

    Engine::Playable CreatePlayable(Engine::PlayableGraph& graph, Engine::GameObject* owner) override;
    Engine::ClipCaps clipCaps() const override { return Engine::ClipCaps::None; }
};

}  // namespace Quillmoor
