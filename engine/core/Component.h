#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Object.h"

namespace Engine {

class GameObject;
class Transform;
class TypeInfo;
struct Collision;
class Collider;

// A piece of behaviour attached to a scene object. The world calls its hooks:
//   Awake      once, when it is added to (or instantiated with) an active object,
//              or when its object is first activated; also for a disabled behaviour
//   OnEnable   whenever it becomes enabled on an active object (after Awake)
//   Start      once, before its first Update, and only once it is enabled
//   Update     every frame while enabled on an active object
//   LateUpdate every frame, after all Updates, routines and tweens
//   AfterUpdates  every frame after all LateUpdates, for components that asked
//              for it (one-frame flags are cleared here)
//   OnDisable  when it stops being enabled (disabled, deactivated, destroyed)
//   OnDestroy  once, when it is deleted at the end of the frame (only if awoken)
class Component : public Object {
public:
    GameObject* gameObject() const { return _gameObject; }
    Transform* transform() const;
    const std::string& name() const override;
    void SetName(std::string name) override;

    // Runtime type description; components declare it with ENGINE_COMPONENT.
    virtual const TypeInfo* GetTypeInfo() const { return nullptr; }

    // Whether the component's own flag is on (always for plain components).
    virtual bool selfEnabled() const { return true; }
    // Enabled on an active object: the condition for per-frame calls.
    bool isActiveAndEnabled() const;

    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;
    template <class T> void GetComponents(std::vector<T*>& out) const;
    template <class T> void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;

    bool isAwake() const { return _awoken; }
    // How often the component's object went inactive; routines started before a
    // deactivation end even if the object is active again when they would resume.
    std::uint32_t deactivationCount() const { return _deactivations; }
    bool isStarted() const { return _started; }

    // Opt in to the AfterUpdates hook (off by default to keep frames cheap).
    void SetReceivesAfterUpdates(bool on);

    // Physics contacts, called by the physics layer on both bodies' components.
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnTriggerEnter(Collider*) {}

protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void AfterUpdates() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    // Components that never take per-frame calls (transforms) say so here.
    virtual bool WantsUpdates() const { return true; }

private:
    friend class World;
    friend class GameObject;
    GameObject* _gameObject = nullptr;
    bool _awoken = false;
    bool _started = false;
    bool _enabledState = false;  // OnEnable ran and OnDisable did not yet
    bool _afterUpdates = false;
    std::uint32_t _deactivations = 0;
    int _updateSlot = -1;
    int _afterSlot = -1;
};

}  // namespace Engine

// GameObject completes the template lookups declared above.
#include "engine/core/GameObject.h"
