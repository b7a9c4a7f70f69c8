#pragma once
#include <vector>

#include "engine/render/VolumeParameter.h"

namespace Engine {

// A group of post-processing settings (one effect's). Derived classes hold
// their parameters as members and list them with Register in their
// constructor, in a fixed order: blending pairs parameters by position.
// Components are not copyable (the list points into the object).
class VolumeComponent {
public:
    VolumeComponent() = default;
    virtual ~VolumeComponent() = default;
    VolumeComponent(const VolumeComponent&) = delete;
    VolumeComponent& operator=(const VolumeComponent&) = delete;

    // Switched off, a component in a volume takes no part in blending.
    bool active() const { return _active; }
    void SetActive(bool on) { _active = on; }
    // Whether the effect has anything to do (the stack's blended copy is asked).
    virtual bool IsActive() const { return true; }
    virtual bool IsTileCompatible() const { return false; }

    const std::vector<VolumeParameterBase*>& parameters() const { return _parameters; }

protected:
    void Register(VolumeParameterBase& p) { _parameters.push_back(&p); }

private:
    bool _active = true;
    std::vector<VolumeParameterBase*> _parameters;
};

}  // namespace Engine
