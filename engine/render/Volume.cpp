/*
 * Keeps the list of enabled volumes, in enable order, that VolumeStack copies and sorts.
 */
#include "engine/render/Volume.h"

#include <algorithm>

namespace Engine {

std::vector<Volume*>& Volume::Volumes() {
    static std::vector<Volume*> volumes;
    return volumes;
}

void Volume::OnEnable() { Volumes().push_back(this); }
void Volume::OnDisable() { std::erase(Volumes(), this); }

}  // namespace Engine
