/*
 * Tracks enabled volumes in one shared list, joined on enable and left on disable, and declares
 * their serializable settings.
 */
#include "engine/render/Volume.h"

#include "engine/reflect/FieldCodec.h"

#include <algorithm>

namespace Engine {

std::vector<Volume*>& Volume::Volumes() {
    static std::vector<Volume*> volumes;
    return volumes;
}

void Volume::OnEnable() { Volumes().push_back(this); }
// Erasing by pointer keeps the remaining volumes in the order they were enabled.
void Volume::OnDisable() { std::erase(Volumes(), this); }

void Volume::DeclareFields(FieldList<Volume>& f) {
    f.Add("_isGlobal", &Volume::_global).Add("_weight", &Volume::_weight).Add("_priority", &Volume::_priority);
}

}  // namespace Engine
