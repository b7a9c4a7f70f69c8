/*
 * Owns the scene objects and templates, drives their lifecycle and runs each frame as a fixed row
 * of stages. Changes of active state, enabling or parent come down to EnableComponent() and
 * DisableComponent(), which call the hooks and keep the update list. Step() walks the lists stage
 * by stage, and queued destruction waits for the last stage. Hooks may create, disable or delete
 * things in mid-loop, so lists are walked by index, removed entries become null slots, and
 * Compact() closes the gaps at the end of the frame.
 */
#include "engine/core/World.h"

#include <algorithm>

#include "engine/core/Behaviour.h"
#include "engine/core/ObjectTable.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/routine/Routines.h"
#include "engine/tween/Tweens.h"

namespace Engine {

World& World::Get() {
    static World world;
    return world;
}

void World::Reset() {
    World& w = Get();
    w.Clear();
    Time::Reset();
    Input::Reset();
}

// The loops reread the size because OnDisable and OnDestroy hooks may create objects, which join
// the end of the list and are deleted in the same pass. Stage hooks are kept, so their tokens stay
// valid.
void World::Clear() {
    Routines::Clear();
    Tweens::Clear();
    // Delete in creation order, roots with their subtrees, as a quit would.
    for (std::size_t i = 0; i < _objects.size(); ++i) {
        GameObject* o = _objects[i];
        if (o && !o->transform()->parent()) DeleteObject(o);
    }
    // Takes what is left, such as an object whose parent is a template.
    for (std::size_t i = 0; i < _objects.size(); ++i)
        if (_objects[i]) DeleteObject(_objects[i]);
    for (std::size_t i = 0; i < _templates.size(); ++i)
        if (_templates[i] && !_templates[i]->transform()->parent()) DeleteObject(_templates[i]);
    for (std::size_t i = 0; i < _templates.size(); ++i)
        if (_templates[i]) DeleteObject(_templates[i]);
    _objects.clear();
    _templates.clear();
    _starts.clear();
    _updates.clear();
    _afters.clear();
    _destroyQueue.clear();
    _needsCompact = false;
    _inFrame = false;
    // Scenes 0 and 1 are the template and persistent ones, so numbering starts at 2.
    _activeScene = 2;
    _nextScene = 3;
    _activeSceneName = "Main";
}

int World::AddStageHook(FrameStage stage, std::function<void()> hook) {
    int token = _nextHookToken++;
    _hooks.push_back(std::make_shared<Hook>(Hook{token, stage, std::move(hook)}));
    return token;
}

void World::RemoveStageHook(int token) {
    std::erase_if(_hooks, [token](const std::shared_ptr<Hook>& h) { return h->token == token; });
}

GameObject* World::CreateObject(std::string name, GameObject::Options options) {
    auto* o = new GameObject(std::move(name), options);
    o->_activeSelf = o->_activeInHierarchy = options.active;
    auto& list = options.asTemplate ? _templates : _objects;
    o->_scene = options.asTemplate ? kTemplateScene : _activeScene;
    o->_listIndex = list.size();
    list.push_back(o);
    return o;
}

GameObject* World::FindObjectByName(std::string_view name) const {
    for (GameObject* o : _objects)
        if (o && o->activeInHierarchy() && o->name() == name) return o;
    return nullptr;
}

void World::QueueDestroy(Object* object) {
    if (!object || object->_pendingDestroy) return;
    if (dynamic_cast<Transform*>(object)) return;  // a transform goes only with its object
    // Blocks a second entry in the queue and, on a component, any later enabling. A component that
    // is enabled now is not disabled by this and can run on until the Destroy stage.
    object->_pendingDestroy = true;
    _destroyQueue.push_back({object, object->id()});
}

void World::DestroyImmediate(Object* object) {
    if (!object || dynamic_cast<Transform*>(object)) return;
    if (auto* go = dynamic_cast<GameObject*>(object))
        DeleteObject(go);
    else if (auto* c = dynamic_cast<Component*>(object))
        DeleteComponent(c);
}

void World::MarkPersistent(GameObject* object) {
    if (!object) return;
    // BeginScene() looks only at the scenes of roots, so the mark must go on the root to keep the
    // whole tree.
    GameObject* root = object->transform()->root()->gameObject();
    if (root->_isTemplate) return;
    root->_scene = kPersistentScene;
}

int World::RootSiblingIndex(const GameObject* object) const {
    int index = 0;
    for (GameObject* o : _objects) {
        if (o == object) return index;
        if (o && !o->transform()->parent() && o->_scene == object->_scene) ++index;
    }
    return index;
}

void World::RootObjects(int scene, std::vector<GameObject*>& out) const {
    const auto& list = scene == kTemplateScene ? _templates : _objects;
    for (GameObject* o : list)
        if (o && !o->transform()->parent() && o->_scene == scene) out.push_back(o);
}

std::size_t World::objectCount() const {
    return static_cast<std::size_t>(std::count_if(_objects.begin(), _objects.end(), [](auto* o) { return o; }));
}

// The old roots are only queued, so they live on until the Destroy stage, while objects created
// from now on belong to the new scene. The first call moves from scene 2 to 3.
int World::BeginScene(std::string name) {
    std::vector<GameObject*> roots;
    RootObjects(_activeScene, roots);
    for (GameObject* r : roots) QueueDestroy(r);
    _activeScene = _nextScene++;
    _activeSceneName = std::move(name);
    return _activeScene;
}

// --- lifecycle -------------------------------------------------------------

void World::EnableComponent(Component* c) {
    c->_enabledState = true;
    if (c->WantsUpdates()) {
        c->_updateSlot = static_cast<int>(_updates.size());
        _updates.push_back(c);
        // A component that has started is not queued again. One switched off and on before its
        // Start is queued twice, and the `_started` check in RunStage() lets only one entry
        // through.
        if (!c->_started) _starts.push_back({c, c->id()});
    }
    c->OnEnable();
}

void World::DisableComponent(Component* c) {
    c->_enabledState = false;
    if (c->_updateSlot >= 0) {
        // Emptied rather than erased, so that a loop now running over `_updates` keeps its place.
        _updates[static_cast<std::size_t>(c->_updateSlot)] = nullptr;
        c->_updateSlot = -1;
        _needsCompact = true;
    }
    c->OnDisable();
}

// Awake runs once, at the first activation, even for a component that is itself disabled; the flag
// is set first so that a nested call cannot run it again.
void World::ActivateComponent(Component* c) {
    if (!c->_awoken) {
        c->_awoken = true;
        c->Awake();
    }
    // Awake may have deactivated the object or disabled the component.
    if (!c->_enabledState && !c->_pendingDestroy && c->selfEnabled() && c->_gameObject->_activeInHierarchy)
        EnableComponent(c);
}

void World::OnComponentAdded(Component* c) {
    GameObject* o = c->_gameObject;
    if (o->_isTemplate || !o->_activeInHierarchy) return;
    ActivateComponent(c);
}

void World::AwakeTree(GameObject* root) {
    if (root->_isTemplate || !root->_activeInHierarchy) return;
    for (std::size_t i = 0; i < root->_components.size(); ++i) ActivateComponent(root->_components[i].get());
    Transform* t = root->transform();
    for (int i = 0; i < t->childCount(); ++i) {
        GameObject* child = t->GetChild(i)->gameObject();
        if (child->_activeInHierarchy) AwakeTree(child);
    }
}

void World::SetActive(GameObject* o, bool active) {
    if (o->_activeSelf == active) return;
    o->_activeSelf = active;
    RefreshActive(o);
}

// If the effective state does not change, neither can the children's, so the walk stops. Switching
// on a child of an inactive parent just stores its flag; the hooks run when the parent is switched
// on and the walk reaches the child.
void World::RefreshActive(GameObject* o) {
    Transform* parent = o->transform()->parent();
    bool now = o->_activeSelf && (!parent || parent->gameObject()->_activeInHierarchy);
    if (now == o->_activeInHierarchy) return;
    o->_activeInHierarchy = now;
    if (!o->_isTemplate) {
        for (std::size_t i = 0; i < o->_components.size(); ++i) {
            Component* c = o->_components[i].get();
            if (now) {
                ActivateComponent(c);
            } else {
                ++c->_deactivations;
                if (c->_enabledState) DisableComponent(c);
            }
            // A hook may have flipped the object back; the later call did the work.
            if (o->_activeInHierarchy != now) return;
        }
    }
    Transform* t = o->transform();
    for (int i = 0; i < t->childCount(); ++i) RefreshActive(t->GetChild(i)->gameObject());
}

void World::SetEnabled(Behaviour* b, bool enabled) {
    GameObject* o = b->_gameObject;
    // Nothing to do yet: ActivateComponent() reads selfEnabled() once the object becomes active.
    if (!o || o->_isTemplate || !o->_activeInHierarchy || !b->_awoken) return;
    if (enabled && !b->_enabledState && !b->_pendingDestroy)
        EnableComponent(b);
    else if (!enabled && b->_enabledState)
        DisableComponent(b);
}

void World::OnHierarchyChanged(GameObject* o, bool wasActive) {
    Transform* parent = o->transform()->parent();
    if (parent) {
        GameObject* root = parent->root()->gameObject();
        if (root->_isTemplate != o->_isTemplate) {
            // Moving objects between template trees and scenes is not supported:
            // hooks would run on one side and not the other.
        }
    } else if (!o->_isTemplate) {
        // A detached object joins the active scene, so a child taken out of a persistent tree is
        // no longer persistent.
        o->_scene = _activeScene;
    }
    (void)wasActive;
    RefreshActive(o);
}

void World::SetReceivesAfterUpdates(Component* c, bool on) {
    if (on == c->_afterUpdates) return;
    c->_afterUpdates = on;
    if (on) {
        c->_afterSlot = static_cast<int>(_afters.size());
        _afters.push_back(c);
    } else {
        _afters[static_cast<std::size_t>(c->_afterSlot)] = nullptr;
        c->_afterSlot = -1;
        _needsCompact = true;
    }
}

// --- frame -----------------------------------------------------------------

void World::RunHooks(FrameStage stage) {
    // The size is read on each turn, so a hook added here for the same stage still runs in this
    // pass.
    for (std::size_t i = 0; i < _hooks.size(); ++i) {
        if (_hooks[i]->stage != stage) continue;
        std::shared_ptr<Hook> running = _hooks[i];
        running->fn();
    }
}

void World::Step(float unscaledDt) {
    _inFrame = true;
    Time::BeginFrame(unscaledDt);
    // Relies on the enum being in frame order with Destroy last.
    for (int s = 0; s <= static_cast<int>(FrameStage::Destroy); ++s) RunStage(static_cast<FrameStage>(s));
    _inFrame = false;
}

void World::RunStage(FrameStage stage) {
    _stage = stage;
    switch (stage) {
        case FrameStage::Input:
            Input::BeginFrame();
            break;
        case FrameStage::Start:
            // Components enabled by a Start run their own Start in this pass too.
            for (std::size_t i = 0; i < _starts.size(); ++i) {
                // The id is checked before the pointer is used, as the component may have been
                // deleted since it was queued.
                if (!ObjectTable::IsAlive(_starts[i].id)) continue;
                auto* c = static_cast<Component*>(_starts[i].object);
                // A component disabled by now loses its entry; EnableComponent() queues it again
                // later.
                if (c && c->_enabledState && !c->_started) {
                    c->_started = true;
                    c->Start();
                }
            }
            _starts.clear();
            break;
        case FrameStage::Update:
            // The count is fixed at the start, so components enabled during the pass wait for a
            // later one; null slots belong to those disabled meanwhile.
            for (std::size_t i = 0, n = _updates.size(); i < n; ++i)
                if (Component* c = _updates[i]; c && c->_started) c->Update();
            break;
        case FrameStage::Routines:
            Routines::Update();
            break;
        case FrameStage::Tweens:
            Tweens::Update();
            break;
        case FrameStage::LateUpdate:
            for (std::size_t i = 0, n = _updates.size(); i < n; ++i)
                if (Component* c = _updates[i]; c && c->_started) c->LateUpdate();
            break;
        case FrameStage::AfterUpdates:
            for (std::size_t i = 0, n = _afters.size(); i < n; ++i)
                if (Component* c = _afters[i]; c && c->isActiveAndEnabled()) c->AfterUpdates();
            break;
        case FrameStage::EndOfFrame:
            Routines::EndOfFrame();
            break;
        case FrameStage::Destroy:
            // In this stage hooks run before the built-in work, so whatever they queue is deleted
            // in the same frame.
            RunHooks(stage);
            ProcessDestroyQueue();
            if (_needsCompact) Compact();
            return;
        default:
            break;
    }
    RunHooks(stage);
}

void World::ProcessDestroyQueue() {
    // Hooks run during deletion may queue more; keep going until it is empty.
    for (std::size_t i = 0; i < _destroyQueue.size(); ++i) {
        // Deleting an object takes its components and children with it, so their own entries may
        // be dead by now.
        if (!ObjectTable::IsAlive(_destroyQueue[i].id)) continue;
        Object* obj = _destroyQueue[i].object;
        if (auto* go = dynamic_cast<GameObject*>(obj))
            DeleteObject(go);
        else if (auto* c = dynamic_cast<Component*>(obj))
            DeleteComponent(c);
    }
    _destroyQueue.clear();
}

// OnDisable comes before OnDestroy, and a component that never awoke gets neither.
void World::DeleteComponent(Component* c) {
    GameObject* o = c->_gameObject;
    if (c->_enabledState) DisableComponent(c);
    if (c->_awoken) c->OnDestroy();
    // Comes after OnDestroy, which could still switch this on; otherwise `_afters` would keep a
    // pointer to a deleted component.
    if (c->_afterUpdates) SetReceivesAfterUpdates(c, false);
    auto it = std::find_if(o->_components.begin(), o->_components.end(), [c](auto& p) { return p.get() == c; });
    if (it == o->_components.end()) return;
    // Held until the end of the method, so the destructor runs when the list is in order again.
    std::unique_ptr<Component> owned = std::move(*it);
    o->_components.erase(it);
}

void World::DeleteObject(GameObject* o) {
    // Children first, so that no hook sees a child whose parent is gone.
    Transform* t = o->transform();
    while (t->childCount() > 0) DeleteObject(t->GetChild(t->childCount() - 1)->gameObject());
    for (std::size_t i = 0; i < o->_components.size(); ++i) {
        Component* c = o->_components[i].get();
        if (c->_enabledState) DisableComponent(c);
    }
    // A separate pass, so that the OnDisable hooks of the object's components run before the first
    // OnDestroy.
    for (std::size_t i = 0; i < o->_components.size(); ++i) {
        Component* c = o->_components[i].get();
        if (c->_awoken) c->OnDestroy();
        if (c->_afterUpdates) SetReceivesAfterUpdates(c, false);
    }
    // OnDestroy hooks may have added children; delete those too.
    while (t->childCount() > 0) DeleteObject(t->GetChild(t->childCount() - 1)->gameObject());
    // Without this the parent would keep a dead pointer, and its own DeleteObject() loop, which
    // waits for childCount() to fall, would not end.
    t->DetachFromParent();
    auto& list = o->_isTemplate ? _templates : _objects;
    list[o->_listIndex] = nullptr;
    _needsCompact = true;
    delete o;
}

// Keeps the order and rewrites the stored indices: with [A, null, B], B moves from 2 to 1, and a
// stale 2 would make a later removal empty the wrong slot. It shifts elements, so it must not run
// while a loop is walking these lists.
void World::Compact() {
    for (auto* list : {&_objects, &_templates}) {
        std::erase(*list, nullptr);
        for (std::size_t i = 0; i < list->size(); ++i) (*list)[i]->_listIndex = i;
    }
    std::erase(_updates, nullptr);
    for (std::size_t i = 0; i < _updates.size(); ++i) _updates[i]->_updateSlot = static_cast<int>(i);
    std::erase(_afters, nullptr);
    for (std::size_t i = 0; i < _afters.size(); ++i) _afters[i]->_afterSlot = static_cast<int>(i);
    _needsCompact = false;
}

}  // namespace Engine
