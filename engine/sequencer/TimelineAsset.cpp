/*
 * Measures a sequence by the latest clip end on any track, or 0 without clips.
 */
#include "engine/sequencer/TimelineAsset.h"

#include <algorithm>

namespace Engine {

double TimelineAsset::duration() const {
    double end = 0.0;
    for (const auto& track : _tracks)
        for (const TimelineClip& clip : track->GetClips()) end = std::max(end, clip.end());
    return end;
}

}  // namespace Engine
