#pragma once

namespace Quillmoor {

// The sound channels; each has its own volume, sources and content folder.
enum class AudioType {
    Bgm = 0,
    Se = 1,
    Voice = 2,
};

}  // namespace Quillmoor
