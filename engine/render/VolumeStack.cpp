/*
 * Resets each blended component to its defaults, then blends in the overridden parameters of
 * global volumes, lowest priority first, so nothing carries over from the last call.
 */
#include "engine/render/VolumeStack.h"

#include <algorithm>

#include "engine/render/Volume.h"

namespace Engine {

void VolumeStack::Blend(Entry& e) {
    const auto& out = e.blended->parameters();
    const auto& defaults = e.defaults->parameters();
    for (std::size_t i = 0; i < out.size() && i < defaults.size(); ++i) {
        out[i]->CopyFrom(*defaults[i]);
        out[i]->SetOverrideState(false);
    }
    // A copy: sorting leaves the shared list in enable order, which decides between equal
    // priorities.
    std::vector<Volume*> volumes = Volume::activeVolumes();
    // Lower priorities first, so that higher ones are blended over them.
    std::stable_sort(volumes.begin(), volumes.end(),
                     [](const Volume* a, const Volume* b) { return a->priority() < b->priority(); });
    for (const Volume* v : volumes) {
        if (!v->isGlobal() || v->weight() <= 0.0f) continue;
        for (const Volume::Entry& c : v->components()) {
            if (c.type != e.type || !c.component->active()) continue;
            const auto& in = c.component->parameters();
            for (std::size_t i = 0; i < out.size() && i < in.size(); ++i) {
                if (!in[i]->overrideState()) continue;
                // Builds on earlier volumes: from 0, a float of 1 and then one of 2, both at
                // weight 0.5, give 0.5 and then 1.25.
                out[i]->InterpFrom(*in[i], v->weight());
                out[i]->SetOverrideState(true);
            }
        }
    }
}

void VolumeStack::Update() {
    for (Entry& e : _entries) Blend(e);
}

}  // namespace Engine
