#pragma once
#include <string>

#include "assets/EffectController.h"
#include "core/SingletonBehaviour.h"

namespace Quillmoor {

// Creates particle effects by template path ("Prefabs/Effects/" + name)
// through the pool; each effect goes back to the pool when its time is up.
class EffectManager : public SingletonBehaviour<EffectManager> {
public:
    // The effect under `parent`, set up to play from its template's settings;
    // null (with "Not Found Effect Prefab! : ...") when it cannot be made.
    EffectController* Create(const std::string& path, Engine::Transform* parent);
};

}  // namespace Quillmoor
