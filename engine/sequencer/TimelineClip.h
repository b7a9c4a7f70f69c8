#pragma once
#include <memory>
#include <string>

#include "engine/sequencer/PlayableAsset.h"

namespace Engine {

// One clip on a track: where it sits in the sequence and what it carries.
struct TimelineClip {
    double start = 0.0;
    double duration = 0.0;
    std::shared_ptr<PlayableAsset> asset;
    std::string displayName;

    double end() const { return start + duration; }
    // Whether the clip plays at `time`: from its start, up to (not at) its end.
    bool Contains(double time) const { return time >= start && time < end(); }
};

}  // namespace Engine
