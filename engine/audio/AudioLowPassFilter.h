#pragma once
#include "engine/core/Behaviour.h"

namespace Engine {

// Filters every audio source on its object, so that one filter covers a whole
// group of sources (a channel whose sources live on one object). Combines with
// a source's own filter: the lower cut-off wins.
class AudioLowPassFilter : public Behaviour {
public:
    float cutoffFrequency() const { return _cutoff; }
    // Hertz, clamped to 10..22000.
    void SetCutoffFrequency(float hertz);

protected:
    bool WantsUpdates() const override { return false; }
    void OnEnable() override { RefreshSources(); }
    void OnDisable() override { RefreshSources(); }

private:
    void RefreshSources();
    float _cutoff = 22000.0f;
};

}  // namespace Engine
