#pragma once
#include <memory>
#include <vector>

#include "engine/sequencer/TrackAsset.h"

namespace Engine {

// A sequence: tracks of clips on one clock.
class TimelineAsset {
public:
    template <class T> std::shared_ptr<T> CreateTrack() {
        auto track = std::make_shared<T>();
        _tracks.push_back(track);
        return track;
    }
    void AddTrack(std::shared_ptr<TrackAsset> track) { _tracks.push_back(std::move(track)); }
    const std::vector<std::shared_ptr<TrackAsset>>& GetOutputTracks() const { return _tracks; }

    // The end of the last clip.
    double duration() const;

private:
    std::vector<std::shared_ptr<TrackAsset>> _tracks;
};

}  // namespace Engine
