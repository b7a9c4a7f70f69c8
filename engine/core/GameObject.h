#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Engine {

class Transform;

// A node of a scene: a name, an active flag, a render layer, a transform and
// components. The world owns every scene object; users hold Ref<GameObject>.
class GameObject final : public Object {
public:
    struct Options {
        bool rectTransform = false;  // interface objects get a RectTransform
        bool asTemplate = false;     // template trees never run hooks nor count as in a scene
        bool active = true;          // start inactive to add components without running hooks
    };

    // Makes a new, active root object in the active scene.
    static GameObject* Create(std::string name, Options options);
    static GameObject* Create(std::string name = "GameObject") { return Create(std::move(name), Options{}); }

    // Clones `original` and its subtree with every component's declared fields;
    // references inside the tree are remapped to the clone. The clone keeps the
    // original's active flag and local pose and goes under `parent` (none: root).
    static GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr);

    Transform* transform() const { return _transform; }

    bool activeSelf() const { return _activeSelf; }
    bool activeInHierarchy() const { return _activeInHierarchy; }
    void SetActive(bool active);

    int layer() const { return _layer; }
    void SetLayer(int layer) { _layer = layer; }

    // Marked as never moving or changing its look while shown (the room
    // around play): the renderer may draw it once and reuse the picture
    // while the camera and the lights stand still (Renderer). It still
    // checks that nothing it draws from has changed.
    bool isStatic() const { return _isStatic; }
    void SetStatic(bool on) { _isStatic = on; }

    bool isTemplate() const { return _isTemplate; }
    // Scene this object belongs to (its root's); kPersistentScene after DontDestroyOnLoad.
    int sceneHandle() const;

    template <class T, class... Args> T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    // Attaches a component made elsewhere (template loading); runs its hooks
    // as AddComponent does.
    Component* AddComponent(std::unique_ptr<Component> component);

    template <class T> T* GetComponent() const {
        for (const auto& c : _components)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T> void GetComponents(std::vector<T*>& out) const {
        for (const auto& c : _components)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;

    const std::vector<std::unique_ptr<Component>>& components() const { return _components; }

    // The hierarchy seen from scene objects (the transform holds it).
    int ChildCount() const;
    GameObject* ChildObject(int index) const;
    GameObject* ParentObject() const;

    ~GameObject() override;

private:
    friend class World;
    friend class Transform;
    GameObject(std::string name, Options options);
    void Attach(std::unique_ptr<Component> component);

    std::vector<std::unique_ptr<Component>> _components;
    Transform* _transform = nullptr;
    bool _activeSelf = true;
    bool _activeInHierarchy = true;
    bool _isTemplate = false;
    int _layer = 0;
    bool _isStatic = false;
    int _scene = 0;  // meaningful on roots only
    std::size_t _listIndex = 0;  // place in the world's object list
};

}  // namespace Engine

namespace Engine {

template <class T> T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !_activeInHierarchy) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (int i = 0, n = ChildCount(); i < n; ++i)
        if (auto* t = ChildObject(i)->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T> void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !_activeInHierarchy) return;
    GetComponents<T>(out);
    for (int i = 0, n = ChildCount(); i < n; ++i) ChildObject(i)->GetComponentsInChildren<T>(out, includeInactive);
}

template <class T> T* GameObject::GetComponentInParent() const {
    for (const GameObject* o = this; o; o = o->ParentObject())
        if (auto* c = o->GetComponent<T>()) return c;
    return nullptr;
}

template <class T> T* Component::GetComponent() const { return _gameObject->GetComponent<T>(); }
template <class T> T* Component::GetComponentInChildren(bool includeInactive) const {
    return _gameObject->GetComponentInChildren<T>(includeInactive);
}
template <class T> T* Component::GetComponentInParent() const { return _gameObject->GetComponentInParent<T>(); }
template <class T> void Component::GetComponents(std::vector<T*>& out) const { _gameObject->GetComponents<T>(out); }
template <class T> void Component::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    _gameObject->GetComponentsInChildren<T>(out, includeInactive);
}

}  // namespace Engine

// Most users of a scene object reach for its transform next.
#include "engine/core/Transform.h"
