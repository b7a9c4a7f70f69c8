/*
 * Hands out command buffers from one shared list that only grows: Release marks an entry free, and
 * a later Get reuses the first free one.
 */
#include "engine/render/CommandBufferPool.h"

namespace Engine {

std::vector<CommandBufferPool::Entry>& CommandBufferPool::Entries() {
    static std::vector<Entry> entries;
    return entries;
}

CommandBuffer* CommandBufferPool::Get(const std::string& name) {
    for (Entry& e : Entries())
        if (!e.inUse) {
            e.inUse = true;
            e.buffer->Clear();
            e.buffer->SetName(name);
            return e.buffer.get();
        }
    // Growing the list may move the entries but not the buffers they own, so pointers given out
    // earlier stay valid.
    Entries().push_back(Entry{std::make_unique<CommandBuffer>(name), true});
    return Entries().back().buffer.get();
}

// A pointer the pool does not hold, null included, matches no entry and is ignored.
void CommandBufferPool::Release(CommandBuffer* buffer) {
    for (Entry& e : Entries())
        if (e.buffer.get() == buffer) {
            e.inUse = false;
            e.buffer->Clear();
            return;
        }
}

int CommandBufferPool::inUseCount() {
    int n = 0;
    for (const Entry& e : Entries()) n += e.inUse ? 1 : 0;
    return n;
}

}  // namespace Engine
