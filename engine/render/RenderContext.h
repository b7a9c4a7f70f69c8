#pragma once
#include <map>
#include <memory>
#include <string>

#include "engine/render/CommandBuffer.h"
#include "engine/render/RenderingData.h"

namespace Engine {

// Runs command buffers for one camera: resolves the camera target and the
// temporary targets, and draws (when there is a GL context; otherwise the
// buffers are walked and temporaries kept track of, and nothing is drawn).
class RenderContext {
public:
    explicit RenderContext(const RenderingData& data) : _data(data) {}
    ~RenderContext();
    RenderContext(const RenderContext&) = delete;
    RenderContext& operator=(const RenderContext&) = delete;

    void ExecuteCommandBuffer(const CommandBuffer& buffer);
    // Commands run at once; kept for passes written as record-then-submit.
    void Submit() {}

    const RenderingData& data() const { return _data; }
    int executedCount() const { return _executed; }
    // The texture an identifier stands for now (null for an unknown temporary).
    std::shared_ptr<RenderTexture> Resolve(const RenderTargetIdentifier& id) const;

private:
    RenderingData _data;
    std::map<int, std::shared_ptr<RenderTexture>> _temporaries;
    std::map<std::string, int> _globalTemporaries;  // global texture name -> temporary id
    std::shared_ptr<RenderTexture> _current;
    int _executed = 0;
};

}  // namespace Engine
