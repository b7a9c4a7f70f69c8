#pragma once
#include <string>
#include <string_view>

#include "engine/core/ObjectId.h"

namespace Engine {

class GameObject;
class Transform;

// Base of everything that lives in a scene: scene objects and their components.
// Objects are never deleted by their users: Destroy() marks them and the world
// deletes them at the end of the frame, after which every Ref to them reads empty.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectId id() const { return _id; }
    // A process-wide unique number, stable for the object's life (pool keys use it).
    int GetInstanceID() const { return _instanceId; }

    virtual const std::string& name() const { return _name; }
    virtual void SetName(std::string name) { _name = std::move(name); }

    // Marked by Destroy(); the object is still usable until the frame ends.
    bool IsPendingDestroy() const { return _pendingDestroy; }

    // Deferred destruction: a scene object goes with its whole subtree and its
    // components; a component goes alone (a Transform cannot be destroyed alone).
    static void Destroy(Object* object);
    // Immediate deletion; only for objects no hook or routine may still be using.
    static void DestroyImmediate(Object* object);
    // Keeps a root scene object (and its subtree) when another scene is loaded.
    static void DontDestroyOnLoad(GameObject* object);

protected:
    std::string _name;

private:
    friend class World;
    ObjectId _id;
    int _instanceId;
    bool _pendingDestroy = false;
};

}  // namespace Engine
