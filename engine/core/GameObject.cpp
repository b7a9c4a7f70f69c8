/*
 * Builds scene objects and attaches components to them, leaving activation and object creation to
 * the world. Each object owns its components through _components, and _transform is a plain
 * pointer into that list. Hierarchy queries go through the transform, which holds the parent and
 * child links.
 */
#include "engine/core/GameObject.h"

#include <stdexcept>

#include "engine/core/RectTransform.h"
#include "engine/core/World.h"

namespace Engine {

GameObject::GameObject(std::string name, Options options) : _isTemplate(options.asTemplate) {
    _name = std::move(name);
    std::unique_ptr<Transform> t;
    if (options.rectTransform)
        t = std::make_unique<RectTransform>();
    else
        t = std::make_unique<Transform>();
    _transform = t.get();
    t->_gameObject = this;
    // Stored directly because Attach refuses transforms; being first, the transform is also found
    // first by component lookups.
    _components.push_back(std::move(t));
}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name, Options options) {
    return World::Get().CreateObject(std::move(name), options);
}

void GameObject::SetActive(bool active) { World::Get().SetActive(this, active); }

int GameObject::ChildCount() const { return _transform->childCount(); }

GameObject* GameObject::ChildObject(int index) const { return _transform->GetChild(index)->gameObject(); }

GameObject* GameObject::ParentObject() const {
    Transform* p = _transform->parent();
    return p ? p->gameObject() : nullptr;
}

// Climbs to the root, since a child's own _scene is not meaningful.
int GameObject::sceneHandle() const {
    return const_cast<Transform*>(_transform)->root()->gameObject()->_scene;
}

Component* GameObject::AddComponent(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    Attach(std::move(component));
    return raw;
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    if (!component) throw std::invalid_argument("AddComponent: no component");
    if (dynamic_cast<Transform*>(component.get()))
        throw std::invalid_argument("AddComponent: a scene object has exactly one transform");
    Component* raw = component.get();
    // The owner must be set before the world is told, as the component's accessors go through
    // _gameObject.
    raw->_gameObject = this;
    _components.push_back(std::move(component));
    World::Get().OnComponentAdded(raw);
}

}  // namespace Engine
