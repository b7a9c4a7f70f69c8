#include "assets/EffectController.h"

#include "assets/PrefabManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/reflect/FieldCodec.h"

namespace Quillmoor {

void EffectController::Setup() {
    _timer = _time;
    // Gathered into the kept list, whose storage a reused effect already has.
    _found.clear();
    gameObject()->GetComponentsInChildren<Engine::ParticleSystem>(_found, true);
    _particleSystems.assign(_found.begin(), _found.end());
}

void EffectController::SetColor(const Engine::Color& color) {
    for (const auto& system : _particleSystems)
        if (system) system->main().startColor = color;
}

void EffectController::Destroy() {
    _timer = 0.0f;
    if (PrefabManager* pool = PrefabManager::instance()) {
        pool->PushObject(_baseInstanceId, gameObject());
    } else {
        // Nowhere to go back to: at least stop showing and counting.
        Engine::Log::Warning("PrefabManager is Null!");
        gameObject()->SetActive(false);
    }
}

void EffectController::Update() {
    _timer -= Engine::Time::deltaTime();
    if (_timer <= 0.0f) Destroy();
}

void EffectController::DeclareFields(Engine::FieldList<EffectController>& f) {
    f.Add("_time", &EffectController::_time);
}

}  // namespace Quillmoor
