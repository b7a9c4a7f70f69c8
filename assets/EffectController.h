#pragma once
#include <cstdint>
#include <vector>

#include "core/BehaviourBase.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/reflect/FieldList.h"
#include "engine/render/ParticleSystem.h"

namespace Quillmoor {

// Sits on every effect template: counts the effect's lifetime down and hands
// the effect back to its pool when it has run out.
class EffectController : public BehaviourBase {
    ENGINE_COMPONENT(EffectController, BehaviourBase)
public:
    static void DeclareFields(Engine::FieldList<EffectController>& f);

    // Pool key of the template this effect came from.
    std::int32_t BaseInstanceId() const { return _baseInstanceId; }
    void SetBaseInstanceId(std::int32_t id) { _baseInstanceId = id; }

    // Restarts the lifetime and gathers the particle systems of the object and
    // of all its descendants, inactive ones included.
    void Setup();
    // Sets the start colour of every gathered particle system.
    void SetColor(const Engine::Color& color);
    // Hands the effect back to its pool now; the object is not destroyed.
    void Destroy();

    float time() const { return _time; }
    void SetTime(float seconds) { _time = seconds; }
    float timer() const { return _timer; }
    const std::vector<Engine::Ref<Engine::ParticleSystem>>& particleSystems() const { return _particleSystems; }

protected:
    void Update() override;

private:
    std::int32_t _baseInstanceId = 0;
    float _time = 0.0f;
    float _timer = 0.0f;
    std::vector<Engine::Ref<Engine::ParticleSystem>> _particleSystems;
    std::vector<Engine::ParticleSystem*> _found;  // scratch for Setup, kept for its storage
};

}  // namespace Quillmoor
