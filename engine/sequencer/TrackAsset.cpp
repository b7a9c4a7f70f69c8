/*
 * Checks and stores a track's clips, and supplies a default mixer whose behaviour does nothing.
 */
#include "engine/sequencer/TrackAsset.h"

#include <cmath>
#include <stdexcept>

#include "engine/sequencer/PlayableGraph.h"

namespace Engine {

TimelineClip& TrackAsset::CreateClip(std::shared_ptr<PlayableAsset> asset, double start, double duration) {
    if (!asset) throw std::invalid_argument("a clip needs an asset");
    // The negated comparisons also catch NaN. A zero duration is accepted, though such a clip
    // contains no time.
    if (!(start >= 0.0) || !(duration >= 0.0) || !std::isfinite(start) || !std::isfinite(duration))
        throw std::invalid_argument("a clip's start and duration must be finite and not negative");
    TimelineClip clip;
    clip.asset = std::move(asset);
    clip.start = start;
    clip.duration = duration;
    _clips.push_back(std::move(clip));
    // The reference points into the vector, so adding another clip can invalidate it.
    return _clips.back();
}

Playable TrackAsset::CreateTrackMixer(PlayableGraph& graph, GameObject*, int inputCount) {
    return graph.Create<PlayableBehaviour>(inputCount);
}

}  // namespace Engine
