#pragma once
#include <vector>

#include "engine/render/RenderPass.h"

namespace Engine {

// The passes enqueued for one camera; features fill it, the renderer runs it.
class RenderPassQueue {
public:
    void EnqueuePass(RenderPass* pass) {
        if (pass) _passes.push_back(pass);
    }
    const std::vector<RenderPass*>& passes() const { return _passes; }
    void Clear() { _passes.clear(); }

private:
    std::vector<RenderPass*> _passes;
};

}  // namespace Engine
