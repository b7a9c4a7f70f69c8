#pragma once
#include <string>

namespace Quillmoor {

// One entry of a layer table: a key and the render layer it stands for.
template <class T> struct LayerPair {
    T layerId{};
    std::string name;
};

}  // namespace Quillmoor
