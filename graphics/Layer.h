#pragma once
#include <map>
#include <vector>

#include "graphics/LayerPair.h"

namespace Engine {
class GameObject;
}

namespace Quillmoor {

// Render layers. `Layer<>::SetLayer(layer, object)` moves a whole object
// tree to one layer. `Layer<T>` is also a table from keys of T to layer
// numbers for games that name their layers; the framework itself fills none.
template <class T = int> class Layer {
public:
    // Sets `layer` on the object, then on each child, depth-first in child order.
    static void SetLayer(int layer, Engine::GameObject* gameObject);

    // Each pair's position in `pairs` is its layer number.
    void Setup(const std::vector<LayerPair<T>>& pairs) {
        _ids.clear();
        for (std::size_t i = 0; i < pairs.size(); ++i) _ids[pairs[i].layerId] = static_cast<int>(i);
    }
    // The layer number of `id`, -1 when the table lacks it.
    int GetId(const T& id) const {
        auto it = _ids.find(id);
        return it == _ids.end() ? -1 : it->second;
    }

private:
    std::map<T, int> _ids;
};

// The tree walk, shared by every Layer<T>.
void SetLayerRecursively(int layer, Engine::GameObject* gameObject);

template <class T> void Layer<T>::SetLayer(int layer, Engine::GameObject* gameObject) {
    SetLayerRecursively(layer, gameObject);
}

}  // namespace Quillmoor
