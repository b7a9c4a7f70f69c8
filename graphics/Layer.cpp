/*
 * Sets a layer on an object and then, by recursion, on everything below it; a null object ends its
 * branch.
 */
#include "graphics/Layer.h"

#include "engine/core/GameObject.h"

namespace Quillmoor {

void SetLayerRecursively(int layer, Engine::GameObject* gameObject) {
    if (!gameObject) return;
    gameObject->SetLayer(layer);
    for (int i = 0, n = gameObject->ChildCount(); i < n; ++i) SetLayerRecursively(layer, gameObject->ChildObject(i));
}

}  // namespace Quillmoor
