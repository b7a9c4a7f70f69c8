#pragma once
#include <vector>

#include "engine/core/Ref.h"

namespace Engine {

class GameObject;

// A loaded scene file: one template tree per root object, in file order.
// Loading the scene instantiates them together, so that references between
// roots land on the copies.
class SceneAsset {
public:
    explicit SceneAsset(std::vector<GameObject*> roots);
    ~SceneAsset();
    SceneAsset(const SceneAsset&) = delete;
    SceneAsset& operator=(const SceneAsset&) = delete;

    std::vector<const GameObject*> roots() const;
    // False once a root has been deleted behind the asset's back (a world reset).
    bool IsValid() const;

private:
    std::vector<Ref<GameObject>> _roots;
};

}  // namespace Engine
