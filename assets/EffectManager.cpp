#include "assets/EffectManager.h"

#include "assets/AssetManager.h"
#include "assets/PrefabManager.h"
#include "engine/core/Log.h"

namespace Quillmoor {

EffectController* EffectManager::Create(const std::string& path, Engine::Transform* parent) {
    PrefabManager* pool = PrefabManager::instance();
    Engine::GameObject* obj = pool ? pool->InstantiateOrGetObject(path, parent) : nullptr;
    if (!obj) {
        Engine::Log::Error("Not Found Effect Prefab! : " + path);
        return nullptr;
    }
    // The pool loaded the template just now, so the request is cached.
    const int key = AssetManager::instance()->Load<Engine::GameObject>(path)->Get()->GetInstanceID();
    auto* controller = obj->GetComponent<EffectController>();
    if (!controller) {
        // A template without a controller would never go back by itself.
        Engine::Log::Error("Not Found EffectController! : " + path);
        pool->PushObject(key, obj);
        return nullptr;
    }
    controller->Setup();
    controller->SetBaseInstanceId(key);
    return controller;
}

}  // namespace Quillmoor
