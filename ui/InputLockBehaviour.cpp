/*
 * Puts both input components in the type registry, at most once however often it is asked, and
 * lists the lock count as a reflected field.
 */
#include "ui/InputLockBehaviour.h"

#include "engine/reflect/FieldCodec.h"
#include "engine/reflect/TypeRegistry.h"
#include "ui/InputManager.h"

namespace Quillmoor {

void RegisterInputTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    Engine::TypeRegistry::Register<InputLockBehaviour>();
    Engine::TypeRegistry::Register<InputManager>();
}

void InputLockBehaviour::DeclareFields(Engine::FieldList<InputLockBehaviour>& f) {
    f.Add("_lockCount", &InputLockBehaviour::_lockCount);
}

}  // namespace Quillmoor
