/*
 * Holds template roots through handles that can turn null, and destroys the surviving roots at
 * once when the asset goes.
 */
#include "engine/content/SceneAsset.h"

#include "engine/core/GameObject.h"

namespace Engine {

SceneAsset::SceneAsset(std::vector<GameObject*> roots) {
    _roots.reserve(roots.size());
    for (GameObject* r : roots) _roots.emplace_back(r);
}

SceneAsset::~SceneAsset() {
    for (auto& r : _roots)
        if (GameObject* g = r.get()) Object::DestroyImmediate(g);
}

std::vector<const GameObject*> SceneAsset::roots() const {
    std::vector<const GameObject*> out;
    out.reserve(_roots.size());
    // A root deleted meanwhile comes out as null but keeps its place.
    for (const auto& r : _roots) out.push_back(r.get());
    return out;
}

bool SceneAsset::IsValid() const {
    for (const auto& r : _roots)
        if (!r) return false;
    return true;
}

}  // namespace Engine
