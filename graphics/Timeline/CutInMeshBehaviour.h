#pragma once
#include <vector>

#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/sequencer/PlayableBehaviour.h"

namespace Quillmoor {

// The data of one cut-in clip: where it shows and the outline of its shape.
class CutInMeshBehaviour : public Engine::PlayableBehaviour {
public:
    Engine::Rect displayRect;
    std::vector<Engine::Vector2> positions;
};

}  // namespace Quillmoor
