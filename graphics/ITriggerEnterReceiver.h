#pragma once

namespace Engine {
class Collider;
}

namespace Quillmoor {

// Something that wants to hear of a collider entering a trigger it does not
// sit on itself (see CollisionListener).
class ITriggerEnterReceiver {
public:
    virtual ~ITriggerEnterReceiver() = default;
    virtual void ReceiveTriggerEnter(Engine::Collider* other) = 0;
};

}  // namespace Quillmoor
