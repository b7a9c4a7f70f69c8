#pragma once
#include <memory>
#include <vector>

#include "engine/sequencer/Playable.h"
#include "engine/sequencer/TimelineClip.h"

namespace Engine {

class GameObject;
class PlayableGraph;

// A row of clips in a sequence. Its mixer node takes one input per clip.
class TrackAsset {
public:
    virtual ~TrackAsset() = default;

    // Appends a clip; clips keep the order they were added in. Throws
    // std::invalid_argument for a missing asset or a negative start or duration.
    TimelineClip& CreateClip(std::shared_ptr<PlayableAsset> asset, double start, double duration);
    const std::vector<TimelineClip>& GetClips() const { return _clips; }
    std::vector<TimelineClip>& clips() { return _clips; }

    // The track's mixer, with `inputCount` ports; `go` plays the sequence.
    // The plain track mixes nothing.
    virtual Playable CreateTrackMixer(PlayableGraph& graph, GameObject* go, int inputCount);

private:
    std::vector<TimelineClip> _clips;
};

}  // namespace Engine
