#pragma once
#include <string>
#include <unordered_map>
#include <vector>

#include "core/SingletonBehaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace Quillmoor {

// Makes scene objects from object templates and keeps the ones handed back in
// one last-in-first-out pool per template (keyed by the template's instance
// id), parked inactive under this manager's object, so that frequently shown
// objects are reused instead of made and destroyed.
class PrefabManager : public SingletonBehaviour<PrefabManager> {
public:
    // A pooled or new instance of the template at `path` under `parent`; null
    // (with "Load Failed! path = ...") when the template cannot be loaded.
    Engine::GameObject* InstantiateOrGetObject(const std::string& path, Engine::Transform* parent);
    // The most recently pooled instance of `obj`, or a new one, under `parent`
    // with an identity local pose, active.
    Engine::GameObject* InstantiateOrGetObject(const Engine::GameObject* obj, Engine::Transform* parent);

    // Parks `object` inactive in the pool `instanceId`. An object already in a
    // pool is left where it is, with a warning.
    void PushObject(int instanceId, Engine::GameObject* object);
    void PushObject(const Engine::GameObject* baseObject, Engine::GameObject* object);
    void PushObject(const std::string& path, Engine::GameObject* object);

    // Fills the pool of `baseObj` with new inactive instances up to `num`.
    void PreInstantiate(const Engine::GameObject* baseObj, int num);
    void PreInstantiate(const std::string& path, int num);
    // Destroys the instances of the template at `path` that wait in the pool
    // (those handed out are left alone).
    void DestroyPooled(const std::string& path);

    // Instances waiting in the pool `baseInstanceId`.
    int GetInstanceCount(int baseInstanceId) const;

private:
    using Stack = std::vector<Engine::Ref<Engine::GameObject>>;

    // The template at `path` through the asset manager; null, logged, when it cannot be had.
    const Engine::GameObject* LoadTemplate(const std::string& path) const;
    Engine::GameObject* MakeInstance(const Engine::GameObject* src, Engine::Transform* parent);
    static void ResetLocalPose(Engine::Transform* t);

    std::unordered_map<int, Stack> _instanceStack;
    // Copies made of each template: its pool list keeps room for all of them,
    // so handing one back never grows the list.
    std::unordered_map<int, std::size_t> _madeCount;
    void RoomForMade(int baseInstanceId);
    // Instance ids of the objects now waiting in a pool.
    // Ids of the instances waiting in some pool, kept sorted: a flat list keeps
    // its storage, so handing instances back and forth allocates nothing.
    std::vector<int> _pooled;
    bool MarkPooled(int id);
    void UnmarkPooled(int id);
};

}  // namespace Quillmoor
