#pragma once
#include "core/BehaviourBase.h"
#include "engine/reflect/FieldList.h"

namespace Quillmoor {

// A placeholder component that templates may carry beside a raw image; its
// per-frame hooks are left empty on purpose.
class RawImageBase : public BehaviourBase {
    ENGINE_COMPONENT(RawImageBase, BehaviourBase)
protected:
    void Start() override {}
    void Update() override {}
};

}  // namespace Quillmoor
