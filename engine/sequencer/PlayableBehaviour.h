#pragma once

namespace Engine {

class Playable;

// What the sequencer hands a node each evaluated frame.
struct FrameData {
    double time = 0.0;        // the player's current time, seconds
    float deltaTime = 0.0f;   // time since the previous evaluation
    float weight = 1.0f;      // the node's weight at its output (0: its clip is not playing)
};

// The logic of one node of a play graph: a clip's data, or a track's mixer.
class PlayableBehaviour {
public:
    virtual ~PlayableBehaviour() = default;
    // Once, when the graph the node belongs to starts playing.
    virtual void OnGraphStart(Playable&) {}
    // Every evaluated frame. `playerData` is what the track binds to (none here).
    virtual void ProcessFrame(Playable&, const FrameData&, void* /*playerData*/) {}
};

}  // namespace Engine
