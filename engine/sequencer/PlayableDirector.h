#pragma once
#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/sequencer/PlayableGraph.h"
#include "engine/sequencer/TimelineAsset.h"

namespace Engine {

enum class DirectorUpdateMode { GameTime = 0, UnscaledGameTime = 1, Manual = 2 };

// Plays a sequence on its scene object: builds one node per clip and one
// mixer per track (the clips plugged into their track's mixer in track
// order), advances its clock every frame while playing, and evaluates the
// graph: each clip's port weight is 1 while the clip plays and 0 otherwise,
// playing clips get ProcessFrame, and every mixer gets ProcessFrame.
// Playing past the end stops at the end.
class PlayableDirector : public Behaviour {
    ENGINE_COMPONENT(PlayableDirector, Behaviour)
public:
    const std::shared_ptr<TimelineAsset>& playableAsset() const { return _playableAsset; }
    // Stops and drops the graph built for the previous sequence.
    void SetPlayableAsset(std::shared_ptr<TimelineAsset> asset);

    double time() const { return _time; }
    void SetTime(double time) { _time = time; }
    double duration() const { return _playableAsset ? _playableAsset->duration() : 0.0; }

    DirectorUpdateMode timeUpdateMode() const { return _timeUpdateMode; }
    void SetTimeUpdateMode(DirectorUpdateMode mode) { _timeUpdateMode = mode; }

    bool isPlaying() const { return _playing; }
    // Builds the graph when needed and plays from the current time.
    void Play();
    void Pause() { _playing = false; }
    // Stops, rewinds to 0 and drops the graph.
    void Stop();
    // Evaluates the graph at the current time now (builds it when needed).
    void Evaluate();

    PlayableGraph& playableGraph() { return _graph; }
    // The mixer node of track `index` of the sequence (empty before the graph is built).
    Playable GetTrackMixer(int index) const;

protected:
    void Update() override;
    void OnDestroy() override { _graph.Clear(); }

private:
    void BuildGraph();
    void EvaluateAt(float deltaTime);

    std::shared_ptr<TimelineAsset> _playableAsset;
    double _time = 0.0;
    DirectorUpdateMode _timeUpdateMode = DirectorUpdateMode::GameTime;
    bool _playing = false;
    bool _built = false;
    PlayableGraph _graph;
    std::vector<Playable> _mixers;
    std::vector<std::vector<Playable>> _clipNodes;
};

}  // namespace Engine
