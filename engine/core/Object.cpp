/*
 * Ties an object's lifetime to its table slot: construction registers it, and destruction frees
 * the slot, which makes all copies of its id dead. Destruction requests are handed to the world.
 */
#include "engine/core/Object.h"

#include "engine/core/ObjectTable.h"
#include "engine/core/World.h"

namespace Engine {

namespace {
int g_nextInstanceId = 1;
}

Object::Object() : _id(ObjectTable::Register(this)), _instanceId(g_nextInstanceId++) {}

Object::~Object() { ObjectTable::Unregister(_id); }

void Object::Destroy(Object* object) { World::Get().QueueDestroy(object); }

void Object::DestroyImmediate(Object* object) { World::Get().DestroyImmediate(object); }

void Object::DontDestroyOnLoad(GameObject* object) { World::Get().MarkPersistent(object); }

}  // namespace Engine
