/*
 * Records drawing commands in call order without running them. Each method appends one Command
 * through Add and fills in just the fields its type uses, leaving the rest at their defaults.
 * Whoever runs the list reads the type first to know which fields count.
 */
#include "engine/render/CommandBuffer.h"

namespace Engine {

// The initialiser is positional and must follow the member order of Command. The returned
// reference is good only until the next Add, which may move the vector's storage.
CommandBuffer::Command& CommandBuffer::Add(Type type) {
    _commands.push_back(Command{type, {}, {}, nullptr, -1, -1, 0, 0, 0, FilterMode::Point, false, false, {}, {}, 0.0f,
                                false, nullptr, Matrix4x4::identity(), 0});
    return _commands.back();
}

void CommandBuffer::SetRenderTarget(RenderTargetIdentifier target) { Add(Type::SetRenderTarget).target = std::move(target); }

void CommandBuffer::ClearRenderTarget(bool clearDepth, bool clearColor, Color backgroundColor) {
    Command& c = Add(Type::ClearRenderTarget);
    c.clearDepth = clearDepth;
    c.clearColor = clearColor;
    c.color = backgroundColor;
}

void CommandBuffer::Blit(RenderTargetIdentifier source, RenderTargetIdentifier dest, std::shared_ptr<Material> material,
                         int pass) {
    Command& c = Add(Type::Blit);
    c.source = std::move(source);
    c.target = std::move(dest);
    c.material = std::move(material);
    c.pass = pass;
}

// Sizes are stored as given; -1 is not resolved to the camera target's size here.
void CommandBuffer::GetTemporaryRT(int nameId, int width, int height, int depthBits, FilterMode filter) {
    Command& c = Add(Type::GetTemporaryRT);
    c.nameId = nameId;
    c.width = width;
    c.height = height;
    c.depthBits = depthBits;
    c.filter = filter;
}

void CommandBuffer::ReleaseTemporaryRT(int nameId) { Add(Type::ReleaseTemporaryRT).nameId = nameId; }

void CommandBuffer::SetGlobalTexture(const std::string& name, RenderTargetIdentifier target) {
    Command& c = Add(Type::SetGlobal);
    c.name = name;
    c.target = std::move(target);
    // Marks the payload as being in target. The other SetGlobal methods leave this false and fill
    // value instead, so a reader must check it first.
    c.valueIsTarget = true;
}

void CommandBuffer::SetGlobalFloat(const std::string& name, float v) {
    Command& c = Add(Type::SetGlobal);
    c.name = name;
    c.value = v;
}

void CommandBuffer::SetGlobalColor(const std::string& name, Color v) {
    Command& c = Add(Type::SetGlobal);
    c.name = name;
    c.value = v;
}

void CommandBuffer::SetGlobalVector(const std::string& name, Vector4 v) {
    Command& c = Add(Type::SetGlobal);
    c.name = name;
    c.value = v;
}

void CommandBuffer::SetGlobalMatrix(const std::string& name, const Matrix4x4& v) {
    Command& c = Add(Type::SetGlobal);
    c.name = name;
    c.value = v;
}

// The matrix is copied as it is now, but mesh and material are shared: they stay alive as long as
// the command does, and later changes to them show when it runs.
void CommandBuffer::DrawMesh(std::shared_ptr<Mesh> mesh, const Matrix4x4& matrix, std::shared_ptr<Material> material,
                             int subMesh) {
    Command& c = Add(Type::DrawMesh);
    c.mesh = std::move(mesh);
    c.matrix = matrix;
    c.material = std::move(material);
    c.subMesh = subMesh;
}

// Scopes are not matched up here; the caller must pair each begin with an end.
void CommandBuffer::BeginSample(const std::string& name) { Add(Type::BeginSample).name = name; }
void CommandBuffer::EndSample(const std::string& name) { Add(Type::EndSample).name = name; }

}  // namespace Engine
