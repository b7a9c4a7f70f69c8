#pragma once
#include "core/ControllerBase.h"

namespace Quillmoor {

// A controller with the object it drives.
template <class T>
class Controller : public ControllerBase {
public:
    using ControllerBase::Setup;
    void Setup(T controlTarget) { _controlTarget = controlTarget; }

protected:
    T _controlTarget{};
};

}  // namespace Quillmoor
