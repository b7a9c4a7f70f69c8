#pragma once
#include <string>

#include "engine/sequencer/PlayableBehaviour.h"

namespace Quillmoor {

// The data of one lyric clip: the line it shows.
class LyricBehaviour : public Engine::PlayableBehaviour {
public:
    std::string lyric;
};

}  // namespace Quillmoor
