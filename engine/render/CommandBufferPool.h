#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/render/CommandBuffer.h"

namespace Engine {

// Reusable command buffers for passes that record one every frame.
class CommandBufferPool {
public:
    // A cleared buffer, owned by the pool until Release.
    static CommandBuffer* Get(const std::string& name = "");
    static void Release(CommandBuffer* buffer);
    // Buffers taken and not yet released.
    static int inUseCount();

private:
    struct Entry {
        std::unique_ptr<CommandBuffer> buffer;
        bool inUse = false;
    };
    static std::vector<Entry>& Entries();
};

}  // namespace Engine
