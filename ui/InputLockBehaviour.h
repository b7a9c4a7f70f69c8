#pragma once
#include "core/BehaviourBase.h"
#include "engine/reflect/FieldList.h"

namespace Quillmoor {

// A lock count placed on a part of the interface (a panel's root, say): the
// framework's buttons below it ignore presses while the count is above zero.
// Unlike Locker it has no floor, so an extra Unlock must be paid back by a
// Lock before the count can lock again.
class InputLockBehaviour : public BehaviourBase {
    ENGINE_COMPONENT(InputLockBehaviour, BehaviourBase)
public:
    void Lock() { ++_lockCount; }
    void Unlock() { --_lockCount; }
    bool IsLock() const { return _lockCount > 0; }
    int LockCount() const { return _lockCount; }

private:
    int _lockCount = 0;

    static void DeclareFields(Engine::FieldList<InputLockBehaviour>& f);
};

// Registers the input components that templates may carry.
void RegisterInputTypes();

}  // namespace Quillmoor
