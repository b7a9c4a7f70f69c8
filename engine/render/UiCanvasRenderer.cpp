/*
 * Draws interface canvases into a render texture with as few draw calls as their order allows.
 * Each pass picks its canvases, gathers their batches into one vertex and index list, merges
 * neighbours with equal state into ranges, uploads the lists once and draws range by range under a
 * scissor box. All passes share one State, whose lists are overwritten by each, so a pass must
 * finish before the next begins. The overlay turn, drawn or skipped, closes a frame for the
 * counters. GL names are tied to the device epoch and made again when it changes.
 */
#include "engine/render/UiCanvasRenderer.h"

#include "engine/render/GlApi.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/core/Time.h"
#include "engine/math/Matrix4x4.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShaderUniforms.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/DrawBatch.h"

namespace Engine {

namespace {

using UI::UIVertex;

// A run of indices drawn with one call.
struct Range {
    // Both pointers are borrowed from the batch or the caller and must stay valid until the range
    // is drawn. A null material stands for the default one.
    const Texture* texture;
    const Material* material;
    bool clipped;
    // Has meaning only when clipped is true.
    Rect clip;
    // Counted in indices, not bytes; the draw call multiplies it by the index size.
    std::size_t firstIndex;
    std::size_t indexCount;
};

// The lists are cleared but not freed between passes, so their memory is reused from frame to
// frame.
struct State {
    std::vector<UI::Canvas*> canvases;
    std::vector<UIVertex> vertices;
    std::vector<std::uint32_t> indices;
    std::vector<Range> ranges;
    std::shared_ptr<Material> defaultMaterial;
    bool defaultTried = false;
    GLuint vao = 0, vbo = 0, ibo = 0;
    // Bytes allocated in the GL buffers, which may be more than the current lists fill.
    std::size_t vboBytes = 0, iboBytes = 0;
    std::uint64_t epoch = 0;
    bool frameEnded = false;  // the overlay turn, the last of a frame, has run
    int drawCalls = 0;
    int batches = 0;
};

State& S() {
    static State s;
    return s;
}

// Resets the counters at the first pass after a finished frame, not when the frame ends, so the
// totals can still be read in between.
void CountFrame() {
    State& s = S();
    if (s.frameEnded) {
        s.frameEnded = false;
        s.drawCalls = 0;
        s.batches = 0;
    }
}

const Material* DefaultMaterial() {
    State& s = S();
    if (!s.defaultTried) {
        // Set before the lookup, so a missing shader is searched for once. From then on the result
        // is null and ranges without a material are drawn with the error shader.
        s.defaultTried = true;
        if (auto shader = Shader::Find("UI/Default")) {
            s.defaultMaterial = Material::Create(shader);
            s.defaultMaterial->SetName("Default UI Material");
        }
    }
    return s.defaultMaterial.get();
}

// Gathers the canvases' batches into one vertex and index list, merging
// neighbours that draw the same way.
void Collect(const std::vector<UI::Canvas*>& canvases) {
    State& s = S();
    s.vertices.clear();
    s.indices.clear();
    s.ranges.clear();
    for (UI::Canvas* canvas : canvases) {
        for (const UI::DrawBatch& b : canvas->drawBatches()) {
            if (b.indices.empty() || b.vertices.empty()) continue;
            // Counts batches before merging, while drawCalls counts what is left after it; the
            // difference shows how much merging saved.
            ++s.batches;
            // Each batch numbers its vertices from 0, so its indices are shifted to its place in
            // the joint list: after a first batch of 4 vertices, indices 0, 1, 2 of the second
            // become 4, 5, 6.
            const auto base = static_cast<std::uint32_t>(s.vertices.size());
            const std::size_t first = s.indices.size();
            s.vertices.insert(s.vertices.end(), b.vertices.begin(), b.vertices.end());
            for (std::uint32_t i : b.indices) s.indices.push_back(base + i);
            // Only the last range is compared. Joining an earlier one would draw this batch before
            // those in between, and with no depth test the order decides what lies on top. The
            // clip rectangles matter only if the batches are clipped.
            const bool same = !s.ranges.empty() && s.ranges.back().texture == b.texture &&
                              s.ranges.back().material == b.material && s.ranges.back().clipped == b.clipped &&
                              (!b.clipped || s.ranges.back().clip == b.clipRect);
            if (same)
                s.ranges.back().indexCount += b.indices.size();
            else
                s.ranges.push_back({b.texture, b.material, b.clipped, b.clipRect, first, b.indices.size()});
        }
    }
}

void EnsureBuffers() {
    State& s = S();
    if (s.epoch != GraphicsDevice::epoch()) {
        // Names from an earlier context are gone with it.
        s.vao = s.vbo = s.ibo = 0;
        s.vboBytes = s.iboBytes = 0;
        s.epoch = GraphicsDevice::epoch();
    }
    if (!s.vao) {
        glGenVertexArrays(1, &s.vao);
        glGenBuffers(1, &s.vbo);
        glGenBuffers(1, &s.ibo);
        // The vertex array records the attribute layout and the index buffer binding, so binding
        // it again later restores both.
        glBindVertexArray(s.vao);
        glBindBuffer(GL_ARRAY_BUFFER, s.vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.ibo);
        const auto stride = static_cast<GLsizei>(sizeof(UIVertex));
        // Shaders used here receive position at location 0, uv at 2 and colour at 3; no array is
        // supplied for location 1.
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(UIVertex, position)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(UIVertex, uv)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(UIVertex, color)));
    }
    glBindVertexArray(s.vao);
}

// Sends the gathered lists; the buffers only grow, so a warm frame reuses them.
void Upload() {
    State& s = S();
    const std::size_t vBytes = s.vertices.size() * sizeof(UIVertex);
    const std::size_t iBytes = s.indices.size() * sizeof(std::uint32_t);
    // The array buffer binding is not part of the vertex array, so it is bound here; the index
    // buffer comes with the vertex array that EnsureBuffers left bound, which is why that must run
    // first.
    glBindBuffer(GL_ARRAY_BUFFER, s.vbo);
    if (vBytes > s.vboBytes) {
        // Growing at least twofold keeps reallocations rare: with 1000 bytes allocated, a need of
        // 1200 gives 2000 and a need of 3000 gives 3000.
        s.vboBytes = std::max(vBytes, s.vboBytes * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(s.vboBytes), nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vBytes), s.vertices.data());
    if (iBytes > s.iboBytes) {
        s.iboBytes = std::max(iBytes, s.iboBytes * 2);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(s.iboBytes), nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(iBytes), s.indices.data());
}

void SetUniforms(const Shader& shader, const Material* material, const Texture* texture, const Matrix4x4& projection,
                 int width, int height) {
    static const Matrix4x4 identity = Matrix4x4::identity();
    int unit = 0;
    for (const Shader::Uniform& u : shader.uniforms()) {
        // Vertices are already in screen pixels, so the orthographic projection does all the work
        // and the object and view matrices are identity.
        if (u.name == "_ViewProjection" || u.name == "_ProjectionMatrix") {
            glUniformMatrix4fv(u.location, 1, GL_FALSE, projection.m);
        } else if (u.name == "_ObjectToWorld" || u.name == "_WorldToObject" || u.name == "_ViewMatrix") {
            glUniformMatrix4fv(u.location, 1, GL_FALSE, identity.m);
        } else if (u.name == "_MainTex") {
            // The batch's texture wins over whatever the material holds.
            ShaderUniforms::SetSampler(u, const_cast<Texture*>(texture), unit);
        } else if (u.name == "_Time") {
            const float t = Time::time();
            glUniform4f(u.location, t / 20.0f, t, t * 2.0f, t * 3.0f);
        } else if (u.name == "_ScreenParams") {
            glUniform4f(u.location, float(width), float(height), 1.0f + 1.0f / float(width),
                        1.0f + 1.0f / float(height));
        } else {
            // Other uniforms take the material's value first, then a global one, then a default,
            // so that no uniform keeps a value left by an earlier range.
            const ShaderPropertyValue* value = material ? material->FindProperty(u.name) : nullptr;
            if (!value) value = Shader::FindGlobal(u.name);
            if (value)
                ShaderUniforms::SetValue(u, *value, unit);
            else
                ShaderUniforms::SetDefault(u, unit);
        }
    }
}

void ApplyBlend(BlendMode mode) {
    glEnable(GL_BLEND);
    switch (mode) {
        case BlendMode::Premultiplied: glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA); break;
        case BlendMode::Additive: glBlendFunc(GL_SRC_ALPHA, GL_ONE); break;
        case BlendMode::Multiply: glBlendFunc(GL_DST_COLOR, GL_ZERO); break;
        case BlendMode::Off:  // interface drawing always blends
        case BlendMode::Alpha:
            // Alpha has its own factors so that coverage adds up in the target: 0.5 over 0.5 gives
            // 0.5 + 0.5 * 0.5 = 0.75, where the colour factors would give 0.5.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            break;
    }
}

// Draws the canvases over `area` of `target`, given in the canvases' screen
// pixels (`logicalWidth` x `logicalHeight` cover the whole target).
void DrawRanges(RenderTexture& target, float logicalWidth, float logicalHeight, const Rect& area);

void Draw(const std::vector<UI::Canvas*>& canvases, RenderTexture& target, float logicalWidth, float logicalHeight,
          const Rect& area) {
    Collect(canvases);
    DrawRanges(target, logicalWidth, logicalHeight, area);
}

// The gathered ranges over `area` of `target`.
void DrawRanges(RenderTexture& target, float logicalWidth, float logicalHeight, const Rect& area) {
    State& s = S();
    if (s.ranges.empty()) return;
    // The target is bound before any buffer work, and a failure leaves the depth, culling and
    // scissor state untouched.
    if (!Renderer::BindTarget(&target)) return;
    EnsureBuffers();
    Upload();

    // Scale from logical to target pixels: a target 960 wide shown as 1920 logical pixels gives
    // 0.5. Only the scissor boxes need it, since the projection maps logical units to the whole
    // viewport.
    const float sx = static_cast<float>(target.width()) / logicalWidth;
    const float sy = static_cast<float>(target.height()) / logicalHeight;
    // The very deep z range keeps elements moved or turned out of the plane from being cut off.
    const Matrix4x4 projection = Matrix4x4::Ortho(0.0f, logicalWidth, 0.0f, logicalHeight, -100000.0f, 100000.0f);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    // Rotated or negatively scaled elements may show their back faces, which must still be drawn.
    glDisable(GL_CULL_FACE);
    glEnable(GL_SCISSOR_TEST);

    for (const Range& r : s.ranges) {
        // The box starts as the whole drawing area, so even an unclipped range cannot paint
        // outside it.
        Rect box = area;
        if (r.clipped) {
            const float x0 = std::max(box.x, r.clip.x), y0 = std::max(box.y, r.clip.y);
            const float x1 = std::min(box.xMax(), r.clip.xMax()), y1 = std::min(box.yMax(), r.clip.yMax());
            // An empty intersection is skipped before a rectangle with negative size could be made
            // of it.
            if (x1 <= x0 || y1 <= y0) continue;
            box = Rect::MinMaxRect(x0, y0, x1, y1);
        }
        // Edges are rounded, not sizes, so boxes that touch in logical pixels still touch in the
        // target: at scale 0.5, 5 to 15 becomes 3 to 8 and 15 to 25 becomes 8 to 13.
        const int px0 = static_cast<int>(std::lround(box.x * sx)), py0 = static_cast<int>(std::lround(box.y * sy));
        const int px1 = static_cast<int>(std::lround(box.xMax() * sx)), py1 = static_cast<int>(std::lround(box.yMax() * sy));
        if (px1 <= px0 || py1 <= py0) continue;
        glScissor(px0, py0, px1 - px0, py1 - py0);

        const Material* material = r.material ? r.material : DefaultMaterial();
        const std::shared_ptr<Shader>& wanted = material ? material->drawingShader() : Shader::errorShader();
        const Shader* shader = wanted.get();
        // If the wanted shader cannot be used, the error shader takes its place, still fed with
        // the material's values; the range is dropped only when that fails too.
        if (!wanted->Use()) {
            if (!Shader::errorShader()->Use()) continue;
            shader = Shader::errorShader().get();
        }
        // Blending follows the shader actually in use, which may be the error shader, and is set
        // per range because neighbours can differ.
        ApplyBlend(shader->renderState().blend);
        SetUniforms(*shader, material, r.texture, projection, target.width(), target.height());
        glBindVertexArray(s.vao);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(r.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(r.firstIndex * sizeof(std::uint32_t)));
        ++s.drawCalls;
    }
    glDisable(GL_SCISSOR_TEST);
    // Depth writes must be back on, or a later depth clear would have no effect. Depth testing and
    // culling stay off and blending stays as last set, so later drawing has to set its own.
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
}

}  // namespace

void UiCanvasRenderer::DrawCameraCanvases(const Camera& camera, RenderTexture& target) {
    if (!GraphicsDevice::available()) return;
    CountFrame();
    State& s = S();
    UI::Canvas::GetCanvasesInDrawOrder(s.canvases);
    // Keeps the canvases assigned to this very camera; those in camera mode without a camera are
    // left to the overlay pass.
    std::erase_if(s.canvases, [&camera](UI::Canvas* c) {
        return c->renderMode() != UI::RenderMode::ScreenSpaceCamera || c->worldCamera() != &camera;
    });
    if (s.canvases.empty()) return;
    // Camera canvases are laid out in the pixels of the camera's target as the
    // camera sees it (the window for screen cameras), whatever the render scale.
    const bool ownTarget = camera.targetTexture() != nullptr;
    // The size is at least 1 because the scale and the projection divide by it, and a minimised
    // window may report 0.
    const float w = ownTarget ? static_cast<float>(target.width()) : static_cast<float>(std::max(1, Screen::width()));
    const float h = ownTarget ? static_cast<float>(target.height()) : static_cast<float>(std::max(1, Screen::height()));
    Draw(s.canvases, target, w, h, camera.pixelRect());
}

namespace {
// The overlay canvases in drawing order into the shared list.
void GatherOverlayCanvases() {
    State& s = S();
    UI::Canvas::GetCanvasesInDrawOrder(s.canvases);
    // A camera canvas without a camera shows as an overlay.
    std::erase_if(s.canvases, [](UI::Canvas* c) {
        return c->renderMode() != UI::RenderMode::ScreenSpaceOverlay && c->worldCamera() != nullptr;
    });
}
}  // namespace

// Applies the same test for empty batches as Collect, so true means there is something to gather.
// It needs no device, but it replaces the shared canvas list.
bool UiCanvasRenderer::HasOverlayCanvasesToDraw() {
    GatherOverlayCanvases();
    for (UI::Canvas* canvas : S().canvases)
        for (const UI::DrawBatch& b : canvas->drawBatches())
            if (!b.indices.empty() && !b.vertices.empty()) return true;
    return false;
}

// Stands in for DrawOverlayCanvases in a frame that leaves the overlay out. Without it the frame
// would not be closed and the counters would run on into the next.
void UiCanvasRenderer::SkipOverlayCanvases() {
    CountFrame();
    S().frameEnded = true;
}

void UiCanvasRenderer::DrawOverlayCanvases(RenderTexture& target) {
    if (!GraphicsDevice::available()) return;
    CountFrame();
    State& s = S();
    // Set before the check for an empty list, so a frame without overlay canvases is closed as
    // well.
    s.frameEnded = true;
    GatherOverlayCanvases();
    if (s.canvases.empty()) return;
    const float w = static_cast<float>(std::max(1, Screen::width()));
    const float h = static_cast<float>(std::max(1, Screen::height()));
    Draw(s.canvases, target, w, h, Rect(0.0f, 0.0f, w, h));
}

// Draws a small quad with each given texture and material, so that first-use work such as uploads
// and shader preparation happens now and not during a visible frame. The quads really are drawn
// into the target's bottom-left corner, so its contents should not matter. It bypasses Collect,
// which leaves the batch count alone.
void UiCanvasRenderer::WarmUp(const std::vector<std::pair<const Texture*, const Material*>>& draws,
                              RenderTexture& target) {
    if (!GraphicsDevice::available() || draws.empty()) return;
    State& s = S();
    // One quad per texture and material, drawn as a batch of theirs would be.
    s.vertices.assign(4, UIVertex{});
    s.vertices[1].position = {0.0f, 1.0f, 0.0f};
    s.vertices[2].position = {1.0f, 1.0f, 0.0f};
    s.vertices[3].position = {1.0f, 0.0f, 0.0f};
    s.indices.assign({0, 1, 2, 0, 2, 3});
    s.ranges.clear();
    // All ranges point at the same six indices, so one uploaded quad serves every pair.
    for (const auto& [texture, material] : draws) s.ranges.push_back({texture, material, false, Rect(), 0, 6});
    const int calls = s.drawCalls;
    const auto w = static_cast<float>(target.width()), h = static_cast<float>(target.height());
    DrawRanges(target, w, h, Rect(0.0f, 0.0f, w, h));
    s.drawCalls = calls;  // not the frame's drawing
    // Drops the borrowed texture and material pointers, which may not outlive the caller's list.
    s.ranges.clear();
}

int UiCanvasRenderer::drawCallCount() { return S().drawCalls; }

int UiCanvasRenderer::batchCount() { return S().batches; }

// Deletes the GL objects while their context is still current; for a lost context it just forgets
// the names. Zeroed names and sizes make the next EnsureBuffers and Upload start afresh, so
// drawing may go on afterwards.
void UiCanvasRenderer::ReleaseDeviceResources() {
    State& s = S();
    if (GraphicsDevice::available() && s.epoch == GraphicsDevice::epoch() && s.vao) {
        glDeleteVertexArrays(1, &s.vao);
        glDeleteBuffers(1, &s.vbo);
        glDeleteBuffers(1, &s.ibo);
    }
    s.vao = s.vbo = s.ibo = 0;
    s.vboBytes = s.iboBytes = 0;
}

}  // namespace Engine
