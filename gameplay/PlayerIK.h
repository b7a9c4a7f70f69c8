#pragma once
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/ik/FullBodyIK.h"
#include "engine/reflect/TypeInfo.h"

namespace Vornik {

// The student's full-body solver as a template component: the bones and the
// effector targets are set in the template and handed to the solver when the
// object wakes. The weights start at 0 and are the game's to set.
class PlayerIK : public Engine::FullBodyIK {
    ENGINE_COMPONENT(PlayerIK, Engine::Behaviour)
public:
    static void DeclareFields(Engine::FieldList<PlayerIK>& f);

protected:
    void Awake() override;

private:
    Engine::Ref<Engine::Transform> _body;
    Engine::Ref<Engine::Transform> _leftUpperArm;
    Engine::Ref<Engine::Transform> _leftForearm;
    Engine::Ref<Engine::Transform> _leftHand;
    // Where the body effector holds the body (its rest place).
    Engine::Ref<Engine::Transform> _bodyTarget;
    Engine::Ref<Engine::Transform> _leftHandTarget;
    Engine::Vector3 _bendHint{0.0f, -1.0f, -1.0f};
};

}  // namespace Vornik
