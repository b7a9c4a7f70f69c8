/*
 * Switches scenes at once or through a queue polled by a Begin-stage hook. Both ways end in
 * Activate, which begins the new scene and clones the asset's roots into it; the queued way then
 * marks the caller's operation done. The queue and the hook token live in one State that is
 * created on first use and never deleted.
 */
#include "engine/content/SceneManager.h"

#include <memory>
#include <vector>

#include "engine/content/Cloner.h"
#include "engine/content/Resources.h"
#include "engine/content/SceneAsset.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace Engine {

namespace {

struct PendingLoad {
    std::string name;
    AsyncOperationPtr operation;
    ResourceRequestPtr request;
};

struct State {
    std::vector<PendingLoad> pending;
    int hookToken = 0;
};

State& S() {
    static State* state = new State();
    return *state;
}

std::string ScenePath(const std::string& name) { return "Scenes/" + name; }

void Activate(const std::string& name, const SceneAsset& asset) {
    World::Get().BeginScene(name);
    // All roots in one pass, so that references between them are remapped.
    Cloner cloner(false);
    for (const GameObject* root : asset.roots()) cloner.Add(root, nullptr, root->name());
    cloner.Finish();
}

void ReportFailure(const std::string& name) {
    Log::Error("Scene '{}' could not be loaded from \"{}\"", name, ScenePath(name));
}

void Advance() {
    State& s = S();
    if (s.pending.empty()) return;
    // Activation runs hooks that may start another load: work on a copy.
    std::vector<PendingLoad> due;
    std::erase_if(s.pending, [&](const PendingLoad& p) {
        // Requests still running stay queued for a later frame.
        if (!p.request->isDone()) return false;
        due.push_back(p);
        return true;
    });
    for (auto& p : due) {
        if (auto asset = p.request->assetAs<SceneAsset>())
            Activate(p.name, *asset);
        else
            ReportFailure(p.name);
        // Marked after a failure too, so that a waiter is released either way; on success the new
        // scene is already active.
        p.operation->MarkDone();
    }
}

}  // namespace

bool SceneManager::LoadScene(const std::string& name) {
    auto asset = Resources::Load<SceneAsset>(ScenePath(name));
    if (!asset) {
        ReportFailure(name);
        return false;
    }
    Activate(name, *asset);
    return true;
}

AsyncOperationPtr SceneManager::LoadSceneAsync(const std::string& name) {
    State& s = S();
    auto operation = std::make_shared<AsyncOperation>();
    s.pending.push_back(PendingLoad{name, operation, Resources::LoadAsync<SceneAsset>(ScenePath(name))});
    // Token 0 means no hook yet. The first asynchronous load registers Advance, which then stays
    // and returns early while the queue is empty.
    if (!s.hookToken) s.hookToken = World::Get().AddStageHook(FrameStage::Begin, &Advance);
    return operation;
}

Scene SceneManager::GetActiveScene() {
    const World& w = World::Get();
    return Scene{w.activeScene(), w.activeSceneName()};
}

}  // namespace Engine
