#pragma once
#include "engine/reflect/FieldList.h"
#include "engine/ui/Image.h"

namespace Quillmoor {

// The framework's image; templates name it where the game may later hook in.
class ImageBase : public Engine::UI::Image {
    ENGINE_COMPONENT(ImageBase, Engine::UI::Image)
};

}  // namespace Quillmoor
