#pragma once
#include "engine/sequencer/Playable.h"

namespace Engine {

class GameObject;
class PlayableGraph;

// What a clip may do beyond playing once at its place.
enum class ClipCaps { None = 0, Looping = 1, Extrapolation = 2, ClipIn = 4, SpeedMultiplier = 8, Blending = 16 };

// The authored content of one clip; it makes the clip's node when the
// sequence player builds its graph.
class PlayableAsset {
public:
    virtual ~PlayableAsset() = default;
    virtual Playable CreatePlayable(PlayableGraph& graph, GameObject* owner) = 0;
    virtual ClipCaps clipCaps() const { return ClipCaps::None; }
};

}  // namespace Engine
