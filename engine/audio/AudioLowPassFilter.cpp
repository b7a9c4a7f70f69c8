/*
 * Keeps a cut-off and makes every audio source on the same object refresh when it changes.
 */
#include "engine/audio/AudioLowPassFilter.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/audio/AudioSource.h"

namespace Engine {

void AudioLowPassFilter::SetCutoffFrequency(float hertz) {
    // NaN means no filtering; other values are held between 10 Hz and the no-filter limit.
    _cutoff = std::isnan(hertz) ? AudioSource::kNoLowPassCutoff : std::clamp(hertz, 10.0f, AudioSource::kNoLowPassCutoff);
    RefreshSources();
}

void AudioLowPassFilter::RefreshSources() {
    GameObject* go = gameObject();
    if (!go) return;
    std::vector<AudioSource*> sources;
    go->GetComponents(sources);
    for (AudioSource* s : sources) s->RefreshLowPass();
}

}  // namespace Engine
