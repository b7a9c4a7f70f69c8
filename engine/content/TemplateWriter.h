#pragma once
#include <string>

#include "engine/reflect/JsonFwd.h"

namespace Engine {

class GameObject;

// Writes a live object tree in the template format, readable and loadable
// again: every object with its transform, every declared component with all
// its fields. References inside the tree become paths from `root`, references
// to loaded templates and assets their content paths; anything else cannot be
// named in a file and is written as null (with a warning).
class TemplateWriter {
public:
    static Json Dump(const GameObject* root);
    static std::string DumpText(const GameObject* root, int indent = 2);
};

}  // namespace Engine
