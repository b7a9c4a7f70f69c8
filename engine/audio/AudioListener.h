#pragma once
#include "engine/core/Behaviour.h"

namespace Engine {

// The ears of the scene: spatial sources are heard relative to its transform.
// The most recently enabled listener is the one in use. Also holds the master
// volume, which applies whether or not a listener exists.
class AudioListener : public Behaviour {
public:
    ~AudioListener() override;

    // Master gain over every source, clamped to 0..1.
    static void SetVolume(float volume);
    static float volume();

protected:
    bool WantsUpdates() const override { return false; }
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace Engine
