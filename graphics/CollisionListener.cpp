/*
 * Forwards each trigger entry to the receiver component on the target object, logging an error and
 * dropping the entry when either is absent.
 */
#include "graphics/CollisionListener.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/reflect/FieldCodec.h"
#include "graphics/ITriggerEnterReceiver.h"

namespace Quillmoor {

void CollisionListener::OnTriggerEnter(Engine::Collider* other) {
    Engine::GameObject* target = _target.get();
    if (!target) {
        Engine::Log::Error("CollisionListener on {} has no target", gameObject()->name());
        return;
    }
    // The receiver is looked up on every entry, so a target changed through SetTarget takes effect
    // at the next one.
    auto* receiver = target->GetComponent<ITriggerEnterReceiver>();
    if (!receiver) {
        Engine::Log::Error("CollisionListener on {}: target {} has no trigger receiver", gameObject()->name(),
                           target->name());
        return;
    }
    receiver->ReceiveTriggerEnter(other);
}

void CollisionListener::DeclareFields(Engine::FieldList<CollisionListener>& f) {
    f.Add("_target", &CollisionListener::_target);
}

}  // namespace Quillmoor
