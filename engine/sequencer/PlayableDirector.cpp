/*
 * Turns a sequence into a graph of nodes and steps it along a clock. The asset's tracks, _mixers
 * and _clipNodes run in parallel: one index names the same track in each, and a second names a
 * clip, its node and its mixer port. Play and Evaluate build the graph on demand, and Update moves
 * the clock before EvaluateAt runs each track's clips and then its mixer.
 */
#include "engine/sequencer/PlayableDirector.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace Engine {

void PlayableDirector::SetPlayableAsset(std::shared_ptr<TimelineAsset> asset) {
    _playing = false;
    _graph.Clear();
    _mixers.clear();
    _clipNodes.clear();
    _built = false;
    _playableAsset = std::move(asset);
}

void PlayableDirector::BuildGraph() {
    _graph.Clear();
    _mixers.clear();
    _clipNodes.clear();
    // Set even without an asset, so an empty build is not repeated until Stop or SetPlayableAsset
    // resets it.
    _built = true;
    if (!_playableAsset) return;
    for (const auto& track : _playableAsset->GetOutputTracks()) {
        const auto& clips = track->GetClips();
        Playable mixer = track->CreateTrackMixer(_graph, gameObject(), static_cast<int>(clips.size()));
        std::vector<Playable> nodes;
        nodes.reserve(clips.size());
        for (std::size_t i = 0; i < clips.size(); ++i) {
            Playable node = clips[i].asset->CreatePlayable(_graph, gameObject());
            if (node.IsValid() && mixer.IsValid()) _graph.Connect(node, mixer, static_cast<int>(i));
            // An invalid node is stored too, so that later clips keep their index.
            nodes.push_back(node);
        }
        _mixers.push_back(mixer);
        _clipNodes.push_back(std::move(nodes));
    }
    // Starts behaviours only once every track is built and connected, mixers before clips, so
    // OnGraphStart can look at its inputs.
    for (Playable& mixer : _mixers)
        if (auto* b = mixer.behaviour()) b->OnGraphStart(mixer);
    for (auto& nodes : _clipNodes)
        for (Playable& node : nodes)
            if (auto* b = node.behaviour()) b->OnGraphStart(node);
}

void PlayableDirector::Play() {
    if (!_built) BuildGraph();
    _playing = true;
}

void PlayableDirector::Stop() {
    _playing = false;
    _time = 0.0;
    _graph.Clear();
    _mixers.clear();
    _clipNodes.clear();
    _built = false;
}

void PlayableDirector::Evaluate() {
    if (!_built) BuildGraph();
    EvaluateAt(0.0f);
}

Playable PlayableDirector::GetTrackMixer(int index) const {
    if (index < 0 || index >= static_cast<int>(_mixers.size())) return {};
    return _mixers[static_cast<std::size_t>(index)];
}

void PlayableDirector::Update() {
    if (!_playing || _timeUpdateMode == DirectorUpdateMode::Manual) return;
    float dt = _timeUpdateMode == DirectorUpdateMode::UnscaledGameTime ? Time::unscaledDeltaTime() : Time::deltaTime();
    _time += dt;
    double end = duration();
    bool finished = _time >= end;
    // With an end of 5.0, a step from 4.9 by 0.2 is cut back to 5.0. Contains excludes the end, so
    // this last evaluation gives clips ending there weight 0.
    if (finished) _time = end;
    EvaluateAt(dt);
    if (finished) _playing = false;
}

void PlayableDirector::EvaluateAt(float deltaTime) {
    if (!_playableAsset) return;
    const auto& tracks = _playableAsset->GetOutputTracks();
    // Both loops also stop at the built lists, because tracks or clips added after the build have
    // no nodes yet.
    for (std::size_t t = 0; t < tracks.size() && t < _mixers.size(); ++t) {
        const auto& clips = tracks[t]->GetClips();
        Playable& mixer = _mixers[t];
        for (std::size_t i = 0; i < clips.size() && i < _clipNodes[t].size(); ++i) {
            bool playing = clips[i].Contains(_time);
            if (mixer.IsValid() && static_cast<int>(i) < mixer.GetInputCount())
                mixer.SetInputWeight(static_cast<int>(i), playing ? 1.0f : 0.0f);
            Playable& node = _clipNodes[t][i];
            if (playing && node.behaviour())
                node.behaviour()->ProcessFrame(node, FrameData{_time, deltaTime, 1.0f}, nullptr);
        }
        if (auto* b = mixer.behaviour()) b->ProcessFrame(mixer, FrameData{_time, deltaTime, 1.0f}, nullptr);
    }
}

}  // namespace Engine
