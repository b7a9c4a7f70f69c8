#pragma once
#include <memory>

#include "engine/render/Mesh.h"

namespace Quillmoor::Graphics {

class Utility {
public:
    Utility() = delete;

    // Sum of the areas of sub-mesh 0's triangles, measured in the xy plane
    // (z is ignored); 0 for no mesh. A trailing partial triangle is skipped.
    static float GetArea(const std::shared_ptr<Engine::Mesh>& mesh);
};

}  // namespace Quillmoor::Graphics
