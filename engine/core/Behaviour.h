#pragma once
#include "engine/core/Component.h"

namespace Engine {

// A component with an enabled flag. Only enabled behaviours on active objects
// get per-frame calls; a disabled one still gets Awake.
class Behaviour : public Component {
public:
    bool enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    bool selfEnabled() const override { return _enabled; }

private:
    bool _enabled = true;
};

}  // namespace Engine
