#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"

namespace Engine {

class Behaviour;

// The stages of one frame, in order. Systems outside the object model (input
// dispatch, the renderer, asynchronous loads) hook into them; tweens and
// routines are built in.
enum class FrameStage {
    Begin,         // asynchronous operations finish, platform events are read
    Input,         // input events are dispatched, in the frame they arrive
    Start,         // first-frame hooks of newly enabled components
    Update,        // per-frame hooks
    Routines,      // resumable routines waiting on frames, seconds or conditions
    Tweens,        // tweens, sequences and delayed calls
    LateUpdate,    // after-all-updates hooks
    AfterUpdates,  // clean-ups such as one-frame flags
    EndOfFrame,    // routines waiting for the end of the frame
    Render,        // drawing
    Destroy,       // deferred destruction
};

// Owns every scene object and runs the frame. There is one world per process;
// tests reset it between cases.
class World {
public:
    static constexpr int kTemplateScene = 0;
    static constexpr int kPersistentScene = 1;

    static World& Get();
    // Deletes every object at once (their OnDisable/OnDestroy hooks run), drops
    // all tweens and routines and rewinds the clock. For tests and shutdown.
    static void Reset();

    // Runs one whole frame of `unscaledDt` real seconds.
    void Step(float unscaledDt);
    FrameStage stage() const { return _stage; }
    bool inFrame() const { return _inFrame; }

    // Extra work in a stage, run in the order added, after the built-in work of
    // that stage. Returns a token for RemoveStageHook.
    int AddStageHook(FrameStage stage, std::function<void()> hook);
    void RemoveStageHook(int token);

    // Object bookkeeping, called by GameObject, Component and Transform.
    GameObject* CreateObject(std::string name, GameObject::Options options);
    void QueueDestroy(Object* object);
    // Deletes at once, running OnDisable/OnDestroy. For template trees and for
    // half-built objects that must not survive to the end of the frame.
    void DestroyImmediate(Object* object);
    void MarkPersistent(GameObject* object);
    void SetActive(GameObject* object, bool active);
    void SetEnabled(Behaviour* behaviour, bool enabled);
    void OnComponentAdded(Component* component);
    void OnHierarchyChanged(GameObject* object, bool wasActiveInHierarchy);
    void SetReceivesAfterUpdates(Component* component, bool on);
    int RootSiblingIndex(const GameObject* object) const;
    // Runs the creation hooks of a freshly built tree under an active parent,
    // parents first. Template instantiation builds the whole tree, then calls it.
    void AwakeTree(GameObject* root);

    // Every live scene object, templates excluded, in creation order.
    template <class F> void ForEachObject(F&& f) const {
        for (GameObject* o : _objects)
            if (o) f(o);
    }
    // The first component of type T on an active object of a loaded scene.
    template <class T> T* FindObjectOfType() const {
        for (GameObject* o : _objects)
            if (o && o->activeInHierarchy())
                if (T* c = o->GetComponent<T>()) return c;
        return nullptr;
    }
    GameObject* FindObjectByName(std::string_view name) const;

    // Scenes: objects are created in the active scene; loading another scene
    // destroys the active scene's roots except persistent ones.
    int activeScene() const { return _activeScene; }
    const std::string& activeSceneName() const { return _activeSceneName; }
    int BeginScene(std::string name);
    void RootObjects(int scene, std::vector<GameObject*>& out) const;
    std::size_t objectCount() const;

private:
    World() = default;
    void ActivateComponent(Component* c);
    void EnableComponent(Component* c);
    void DisableComponent(Component* c);
    void RefreshActive(GameObject* o);
    void RunStage(FrameStage stage);
    void RunHooks(FrameStage stage);
    void ProcessDestroyQueue();
    void DeleteObject(GameObject* o);
    void DeleteComponent(Component* c);
    void Compact();
    void Clear();

    std::vector<GameObject*> _objects;    // owned; null slots are compacted at frame end
    std::vector<GameObject*> _templates;  // owned
    // Entries keep the id with the pointer: a deleted entry is simply skipped,
    // so deletion never has to search these lists.
    struct Pending {
        Object* object;
        ObjectId id;
    };
    std::vector<Pending> _starts;
    std::vector<Component*> _updates;
    std::vector<Component*> _afters;
    std::vector<Pending> _destroyQueue;
    struct Hook {
        int token;
        FrameStage stage;
        std::function<void()> fn;
    };
    // Shared so that a hook running while hooks are added or removed keeps its
    // own function alive; the vector may move under it.
    std::vector<std::shared_ptr<Hook>> _hooks;
    int _nextHookToken = 1;
    bool _needsCompact = false;
    bool _inFrame = false;
    FrameStage _stage = FrameStage::Begin;
    int _activeScene = 2;
    int _nextScene = 3;
    std::string _activeSceneName = "Main";
};

}  // namespace Engine
