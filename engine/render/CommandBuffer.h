#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderTargetIdentifier.h"
#include "engine/render/ShaderProperty.h"

namespace Engine {

// A recorded list of drawing commands, run later by a render context
// (RenderContext::ExecuteCommandBuffer). Recording needs no GL context, so
// what an effect would draw can be checked headless through commands().
class CommandBuffer {
public:
    enum class Type {
        SetRenderTarget, ClearRenderTarget, Blit, GetTemporaryRT, ReleaseTemporaryRT, SetGlobal, DrawMesh,
        BeginSample, EndSample
    };
    struct Command {
        Type type;
        RenderTargetIdentifier target;  // destination (Blit, SetRenderTarget, SetGlobal's texture)
        RenderTargetIdentifier source;  // Blit
        std::shared_ptr<Material> material;
        int pass = -1;
        int nameId = -1;
        int width = 0, height = 0, depthBits = 0;  // negative sizes: the camera target's
        FilterMode filter = FilterMode::Point;
        bool clearDepth = false, clearColor = false;
        Color color;
        std::string name;  // sample scopes, global property names
        ShaderPropertyValue value;
        bool valueIsTarget = false;
        std::shared_ptr<Mesh> mesh;
        Matrix4x4 matrix = Matrix4x4::identity();
        int subMesh = 0;
    };

    explicit CommandBuffer(std::string name = "") : _name(std::move(name)) {}
    const std::string& name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }

    void SetRenderTarget(RenderTargetIdentifier target);
    void ClearRenderTarget(bool clearDepth, bool clearColor, Color backgroundColor);
    // Draws `source` over all of `dest` through `material` (its shader gets
    // the source as _MainTex); a plain copy without a material.
    void Blit(RenderTargetIdentifier source, RenderTargetIdentifier dest, std::shared_ptr<Material> material = nullptr,
              int pass = -1);
    // width / height of -1 mean the camera target's size.
    void GetTemporaryRT(int nameId, int width, int height, int depthBits = 0, FilterMode filter = FilterMode::Point);
    void ReleaseTemporaryRT(int nameId);
    void SetGlobalTexture(const std::string& name, RenderTargetIdentifier target);
    void SetGlobalFloat(const std::string& name, float v);
    void SetGlobalColor(const std::string& name, Color v);
    void SetGlobalVector(const std::string& name, Vector4 v);
    void SetGlobalMatrix(const std::string& name, const Matrix4x4& v);
    void DrawMesh(std::shared_ptr<Mesh> mesh, const Matrix4x4& matrix, std::shared_ptr<Material> material,
                  int subMesh = 0);
    // Profiling scopes (kept for readers of the command list and debuggers).
    void BeginSample(const std::string& name);
    void EndSample(const std::string& name);

    const std::vector<Command>& commands() const { return _commands; }
    int commandCount() const { return static_cast<int>(_commands.size()); }
    void Clear() { _commands.clear(); }

private:
    Command& Add(Type type);
    std::string _name;
    std::vector<Command> _commands;
};

}  // namespace Engine
