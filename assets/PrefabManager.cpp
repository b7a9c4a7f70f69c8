/*
 * Hands out scene objects cloned from templates and takes them back for reuse. A request by path
 * first resolves the template through AssetManager, then pops a waiting instance or clones a new
 * one; PushObject parks an instance again. Two kinds of id are in play: _instanceStack and
 * _madeCount are keyed by the template's instance id, while _pooled holds the ids of the parked
 * instances themselves. Parking an object therefore has to mark its id, and handing it out has to
 * unmark it, or its next return would be refused as a duplicate.
 */
#include "assets/PrefabManager.h"

#include <algorithm>

#include "assets/AssetManager.h"
#include "engine/core/Log.h"

namespace Quillmoor {

const Engine::GameObject* PrefabManager::LoadTemplate(const std::string& path) const {
    AssetManager* assets = AssetManager::instance();
    auto request = assets ? assets->Load<Engine::GameObject>(path) : nullptr;
    if (!request || !request->Get()) {
        Engine::Log::Error("Load Failed! path = " + path);
        return nullptr;
    }
    // The raw pointer relies on the asset manager's table, which goes on holding the request after
    // the local one is gone.
    return request->Get().get();
}

Engine::GameObject* PrefabManager::InstantiateOrGetObject(const std::string& path, Engine::Transform* parent) {
    const Engine::GameObject* source = LoadTemplate(path);
    return source ? InstantiateOrGetObject(source, parent) : nullptr;
}

// The template must not be null: its id is read at once to find the pool.
Engine::GameObject* PrefabManager::InstantiateOrGetObject(const Engine::GameObject* obj, Engine::Transform* parent) {
    if (auto it = _instanceStack.find(obj->GetInstanceID()); it != _instanceStack.end()) {
        Stack& stack = it->second;
        while (!stack.empty()) {
            Engine::Ref<Engine::GameObject> top = stack.back();
            stack.pop_back();
            Engine::GameObject* instance = top.get();
            // Something destroyed it while it waited: take the next one.
            if (!instance || instance->IsPendingDestroy()) continue;
            UnmarkPooled(instance->GetInstanceID());
            instance->transform()->SetParent(parent, false);
            ResetLocalPose(instance->transform());
            // Activated last, so that whatever activation sets off finds the object already under
            // its parent and with its pose reset.
            instance->SetActive(true);
            return instance;
        }
    }
    Engine::GameObject* made = MakeInstance(obj, parent);
    RoomForMade(obj->GetInstanceID());
    return made;
}

void PrefabManager::RoomForMade(int baseInstanceId) {
    const std::size_t made = ++_madeCount[baseInstanceId];
    Stack& stack = _instanceStack[baseInstanceId];
    // At least doubles the room when it runs out, so repeated cloning rarely reallocates: starting
    // from an empty list, the first, second, third and fifth copies ask for room for 1, 2, 4 and
    // 8.
    if (stack.capacity() < made) stack.reserve(std::max(made, stack.capacity() * 2));
}

Engine::GameObject* PrefabManager::MakeInstance(const Engine::GameObject* src, Engine::Transform* parent) {
    Engine::GameObject* clone = Engine::GameObject::Instantiate(src, nullptr);
    // Marked while the clone is still without a parent; only then is it moved under the requested
    // one.
    Engine::Object::DontDestroyOnLoad(clone);
    clone->transform()->SetParent(parent, false);
    ResetLocalPose(clone->transform());
    return clone;
}

// Returns false when the id is already there. With {3, 8}, marking 5 gives {3, 5, 8}, and marking
// 5 again changes nothing. The binary searches here and in UnmarkPooled depend on this order.
bool PrefabManager::MarkPooled(int id) {
    auto it = std::lower_bound(_pooled.begin(), _pooled.end(), id);
    if (it != _pooled.end() && *it == id) return false;
    _pooled.insert(it, id);
    return true;
}

void PrefabManager::UnmarkPooled(int id) {
    auto it = std::lower_bound(_pooled.begin(), _pooled.end(), id);
    if (it != _pooled.end() && *it == id) _pooled.erase(it);
}

void PrefabManager::ResetLocalPose(Engine::Transform* t) {
    t->SetLocalPosition(Engine::Vector3::zero());
    t->SetLocalRotation(Engine::Quaternion::identity());
    t->SetLocalScale(Engine::Vector3::one());
}

// The key must be the id of the template the object came from, since the pool later hands out
// whatever it holds under that key. An unknown key starts a new pool.
void PrefabManager::PushObject(int instanceId, Engine::GameObject* object) {
    if (!object) return;
    // Checked before the object is touched, because a second entry for it would let two callers
    // receive the same instance.
    if (!MarkPooled(object->GetInstanceID())) {
        Engine::Log::Warning("Already Pooled! : " + object->name());
        return;
    }
    object->transform()->SetParent(_myTransform, false);
    object->SetActive(false);
    _instanceStack[instanceId].emplace_back(object);
}

void PrefabManager::PushObject(const Engine::GameObject* baseObject, Engine::GameObject* object) {
    PushObject(baseObject->GetInstanceID(), object);
}

void PrefabManager::PushObject(const std::string& path, Engine::GameObject* object) {
    if (!AssetManager::instance()) {
        Engine::Log::Warning("AssetManager is Null!");
        return;
    }
    if (const Engine::GameObject* source = LoadTemplate(path)) PushObject(source->GetInstanceID(), object);
}

void PrefabManager::PreInstantiate(const Engine::GameObject* baseObj, int num) {
    auto [it, made] = _instanceStack.try_emplace(baseObj->GetInstanceID());
    Stack& stack = it->second;
    if (made && num > 0) stack.reserve(static_cast<std::size_t>(num));
    // Dead entries go first so that size() counts only live instances: with num 5 and four
    // entries, one of them dead, three remain and two are made. Instances currently handed out do
    // not count towards num.
    std::erase_if(stack, [](const Engine::Ref<Engine::GameObject>& r) { return !r; });
    while (static_cast<int>(stack.size()) < num) {
        Engine::GameObject* instance = MakeInstance(baseObj, _myTransform);
        ++_madeCount[baseObj->GetInstanceID()];
        instance->SetActive(false);
        MarkPooled(instance->GetInstanceID());
        stack.emplace_back(instance);
    }
}

void PrefabManager::PreInstantiate(const std::string& path, int num) {
    if (const Engine::GameObject* source = LoadTemplate(path)) PreInstantiate(source, num);
}

void PrefabManager::DestroyPooled(const std::string& path) {
    // The template is needed only for its id, but looking it up loads it if it was not loaded yet.
    const Engine::GameObject* source = LoadTemplate(path);
    if (!source) return;
    auto it = _instanceStack.find(source->GetInstanceID());
    if (it == _instanceStack.end()) return;
    for (const Engine::Ref<Engine::GameObject>& ref : it->second) {
        Engine::GameObject* instance = ref.get();
        if (!instance) continue;
        UnmarkPooled(instance->GetInstanceID());
        Engine::Object::Destroy(instance);
    }
    it->second.clear();
}

// Entries whose object was destroyed while waiting are left out, so the result can be smaller than
// the list. A template without a pool gives 0.
int PrefabManager::GetInstanceCount(int baseInstanceId) const {
    auto it = _instanceStack.find(baseInstanceId);
    if (it == _instanceStack.end()) return 0;
    return static_cast<int>(
        std::count_if(it->second.begin(), it->second.end(), [](const auto& r) { return static_cast<bool>(r); }));
}

}  // namespace Quillmoor
