/*
 * Draws each frame. A hook in the world's render stage runs RenderFrame, which sorts the base
 * cameras by depth and hands each to RenderStack, where a camera sets the shared view, collects
 * visible meshes and particles, and draws opaque items, transparent items, canvases and image
 * effects, with feature passes in between. Screen cameras fill a scene buffer whose size follows
 * the render scale; it becomes the window-size frame that Present and screenshots read. A single
 * State object holds what lives between frames, so SetView must run before items are collected or
 * meshes drawn. Without a GL context the passes still run, but nothing is drawn.
 */
#include "engine/render/Renderer.h"

#include "engine/render/GlApi.h"
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <variant>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/CommandLine.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/ImageEffect.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderContext.h"
#include "engine/render/ShaderUniforms.h"
#include "engine/render/Texture2D.h"
#include "engine/render/UiCanvasRenderer.h"
#include "engine/render/VolumeManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace Engine {

namespace {

// Keys for the uniforms filled from the view, the model matrix, the lights or the clock instead of
// from a material. A new one needs an entry here, a name in Builtins and a case in SetUniforms;
// HashStaticItem needs one too if its value is not part of the view or the model.
enum Builtin {
    kObjectToWorld, kWorldToObject, kView, kProjection, kViewProjection, kCameraPos, kLightDir, kLightColor,
    kAmbient, kPointPos, kPointColor, kPointCount, kTime, kScreenParams
};

// Names found here take precedence: SetUniforms looks in this table first, so a material property
// called "_Time", for example, has no effect on the uniform.
const std::unordered_map<std::string, int>& Builtins() {
    static const std::unordered_map<std::string, int> b{
        {"_ObjectToWorld", kObjectToWorld}, {"_WorldToObject", kWorldToObject},
        {"_ViewMatrix", kView},             {"_ProjectionMatrix", kProjection},
        {"_ViewProjection", kViewProjection}, {"_WorldSpaceCameraPos", kCameraPos},
        {"_MainLightDirection", kLightDir}, {"_MainLightColor", kLightColor},
        {"_AmbientColor", kAmbient},        {"_PointLightPosition", kPointPos},
        {"_PointLightColor", kPointColor},  {"_PointLightCount", kPointCount},
        {"_Time", kTime},                   {"_ScreenParams", kScreenParams}};
    return b;
}

// The camera being drawn, as shaders see it.
struct View {
    // Column vectors are assumed, so the view matrix stands on the right of the product and is
    // applied first.
    Matrix4x4 view = Matrix4x4::identity(), projection = Matrix4x4::identity(), viewProjection = Matrix4x4::identity();
    Vector3 cameraPos;
    Vector3 lightDir{0.0f, 1.0f, 0.0f};
    Vector3 lightColor;
    // Four floats a light: position x, y, z, then range. The colours below are packed three a
    // light, so light 2 starts at point[8] and pointColor[6]. Entries from pointCount on may hold
    // values left by an earlier camera.
    float point[Light::kMaxPointLights * 4] = {};
    float pointColor[Light::kMaxPointLights * 3] = {};
    int pointCount = 0;
    int width = 1, height = 1;
};

// What the renderer keeps between frames, reached through S(). Two flags describe the last frame:
// frameValid says a picture exists at all, frameMade says it is in `frame`. Valid but not made
// means that it lives in `scene` at scene size.
struct State {
    std::vector<std::shared_ptr<RendererFeature>> features;
    std::shared_ptr<RenderTexture> scene;  // cameras drawing to the screen fill this
    std::shared_ptr<RenderTexture> frame;  // window-size copy of the last frame
    bool frameValid = false;
    // Whether `frame` holds the last frame. A scaled scene with nothing drawn
    // over it at window size goes to the window in one scaling copy, and the
    // window-size copy is made only when someone asks for it.
    bool frameMade = false;
    // Requests wait here until their time comes; TakeScreenshots removes them whether or not the
    // file could be written.
    std::vector<ScreenshotRequest> screenshots;
    std::shared_ptr<Mesh> quad;
    std::shared_ptr<RenderTexture> warmDepth, warmColor;  // WarmUp's targets: with depth (the scene's), without (the frame's)
    // The opaque drawing of the static objects the base camera sees, and what
    // it was drawn from (see DrawStaticPicture).
    std::shared_ptr<RenderTexture> picture;
    // Hash of everything the picture was drawn from. It is compared only while pictureValid is
    // true, so dropping the flag is enough to force a new drawing.
    std::uint64_t pictureSignature = 0;
    bool pictureValid = false;
    bool keepStaticPicture = true;
    int pictureBuilds = 0;
    std::shared_ptr<Material> particleMaterial;
    bool particleMaterialTried = false;
    // The particle systems' billboards, one mesh for each system a camera
    // draws, in the order it draws them: kept with their storage, so that a
    // system playing for the first time (an effect from a pool that grew)
    // makes no mesh of its own.
    std::vector<std::shared_ptr<Mesh>> billboards;
    View view;
};

// Built on first use, so the order in which other static objects start does not matter.
State& S() {
    static State s;
    return s;
}

// Fills the shared view for one camera. Uniforms, culling, distances and the static picture's hash
// all read it, so this must come before CollectItems and before any drawing for that camera.
void SetView(Camera& cam, int width, int height) {
    View& v = S().view;
    v.view = cam.worldToCameraMatrix();
    v.projection = cam.projectionMatrix();
    v.viewProjection = v.projection * v.view;
    v.cameraPos = cam.transform()->position();
    v.width = width;
    v.height = height;
    // Both are reset because the view is reused from camera to camera: one that sees no
    // directional light gets black main light, not the light of the camera before it.
    v.lightColor = Vector3::zero();
    v.pointCount = 0;
    bool haveMain = false;
    for (Light* l : Light::activeLights()) {
        const int layer = l->gameObject()->layer();
        // The camera's culling mask also picks lights. The range test comes first because shifting
        // by a negative count, or by 32 and more, is undefined.
        if (layer < 0 || layer >= 32 || !(cam.cullingMask() & (1 << layer))) continue;
        Color c = l->color() * l->intensity();
        if (l->type() == LightType::Directional) {
            // The first visible directional light is the main one and later ones are ignored.
            // Lights of other types are handled as point lights, and those past kMaxPointLights
            // are dropped in list order.
            if (haveMain) continue;
            haveMain = true;
            // Shaders get the direction towards the light, the reverse of the way it shines: a
            // light pointing straight down gives (0, 1, 0).
            v.lightDir = -l->transform()->forward();
            v.lightColor = {c.r, c.g, c.b};
        } else if (v.pointCount < Light::kMaxPointLights) {
            Vector3 p = l->transform()->position();
            float* d = &v.point[v.pointCount * 4];
            d[0] = p.x; d[1] = p.y; d[2] = p.z; d[3] = l->range();
            float* e = &v.pointColor[v.pointCount * 3];
            e[0] = c.r; e[1] = c.g; e[2] = c.b;
            ++v.pointCount;
        }
    }
}

// Sets blending, depth and culling afresh for each draw, because the state left by the previous
// draw is unknown. `forceNoDepth` overrides the shader's depth settings for full-screen blits.
void ApplyRenderState(const ShaderRenderState& s, bool forceNoDepth) {
    switch (s.blend) {
        case BlendMode::Off: glDisable(GL_BLEND); break;
        case BlendMode::Alpha:
            glEnable(GL_BLEND);
            // Alpha has factors of its own so that coverage adds up in the target. A
            // half-transparent pixel over an opaque one gives 0.5 + 1 * 0.5 = 1; with the colour
            // factors it would be 0.5 * 0.5 + 0.5 = 0.75, and the target would turn see-through
            // there.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            break;
        case BlendMode::Premultiplied: glEnable(GL_BLEND); glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA); break;
        case BlendMode::Additive: glEnable(GL_BLEND); glBlendFunc(GL_SRC_ALPHA, GL_ONE); break;
        case BlendMode::Multiply: glEnable(GL_BLEND); glBlendFunc(GL_DST_COLOR, GL_ZERO); break;
    }
    // OpenGL writes no depth while the test is disabled. A shader that passes always but writes
    // depth therefore keeps the test on, with GL_ALWAYS.
    if (forceNoDepth || (s.zTest == CompareFunction::Always && !s.zWrite)) {
        glDisable(GL_DEPTH_TEST);
    } else {
        glEnable(GL_DEPTH_TEST);
        // Indexed by the enum's number, so the order of this table and of CompareFunction must
        // stay the same.
        static const GLenum f[] = {GL_LESS, GL_LEQUAL, GL_EQUAL, GL_GEQUAL, GL_GREATER, GL_NOTEQUAL, GL_ALWAYS};
        glDepthFunc(f[static_cast<int>(s.zTest)]);
        glDepthMask(s.zWrite ? GL_TRUE : GL_FALSE);
    }
    if (s.cull == CullMode::Off) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glCullFace(s.cull == CullMode::Back ? GL_BACK : GL_FRONT);
    }
}

// Gives a value to each uniform the shader declares. The program must already be current, which
// UseShader sees to. Built-ins come first, then the blit source for "_MainTex", then the material,
// then the globals, and last a default, so that no value set by an earlier draw with the same
// program remains.
void SetUniforms(const Shader& shader, const Material* material, const Matrix4x4& model, Texture* mainTex) {
    const View& v = S().view;
    int unit = 0;
    for (const Shader::Uniform& u : shader.uniforms()) {
        auto b = Builtins().find(u.name);
        if (b != Builtins().end()) {
            switch (b->second) {
                case kObjectToWorld: glUniformMatrix4fv(u.location, 1, GL_FALSE, model.m); break;
                // The inverse is worked out only for shaders that declare this uniform.
                case kWorldToObject: glUniformMatrix4fv(u.location, 1, GL_FALSE, model.inverse().m); break;
                case kView: glUniformMatrix4fv(u.location, 1, GL_FALSE, v.view.m); break;
                case kProjection: glUniformMatrix4fv(u.location, 1, GL_FALSE, v.projection.m); break;
                case kViewProjection: glUniformMatrix4fv(u.location, 1, GL_FALSE, v.viewProjection.m); break;
                case kCameraPos: glUniform3f(u.location, v.cameraPos.x, v.cameraPos.y, v.cameraPos.z); break;
                case kLightDir: glUniform3f(u.location, v.lightDir.x, v.lightDir.y, v.lightDir.z); break;
                case kLightColor: glUniform3f(u.location, v.lightColor.x, v.lightColor.y, v.lightColor.z); break;
                case kAmbient: {
                    Color a = Light::ambientColor();
                    glUniform3f(u.location, a.r, a.g, a.b);
                    break;
                }
                // The smaller count bounds the read: a shader array longer than kMaxPointLights
                // would otherwise read past the end of v.point. The line below does the same for
                // the colours.
                case kPointPos: glUniform4fv(u.location, std::min(u.count, Light::kMaxPointLights), v.point); break;
                case kPointColor: glUniform3fv(u.location, std::min(u.count, Light::kMaxPointLights), v.pointColor); break;
                case kPointCount: glUniform1i(u.location, v.pointCount); break;
                case kTime: {
                    float t = Time::time();
                    // At t = 10 seconds this gives (0.5, 10, 20, 30).
                    glUniform4f(u.location, t / 20.0f, t, t * 2.0f, t * 3.0f);
                    break;
                }
                case kScreenParams:
                    // The last two hold one plus the size of a pixel: a target 100 wide gives
                    // 1.01. RenderStack passes sizes of at least 1 to SetView, so the division has
                    // no zero case.
                    glUniform4f(u.location, float(v.width), float(v.height), 1.0f + 1.0f / float(v.width),
                                1.0f + 1.0f / float(v.height));
                    break;
            }
            continue;
        }
        if (mainTex && u.name == "_MainTex") {
            // The blit source wins over whatever the material holds.
            std::shared_ptr<Texture> alias(std::shared_ptr<Texture>(), mainTex);
            // The pointer is aliased to an empty owner: it counts no reference and deletes
            // nothing, so a plain Texture* can go where a shared_ptr is expected. The source only
            // has to outlive this call.
            ShaderUniforms::SetValue(u, alias, unit);
            continue;
        }
        const ShaderPropertyValue* value = material ? material->FindProperty(u.name) : nullptr;
        if (!value) value = Shader::FindGlobal(u.name);
        if (value)
            ShaderUniforms::SetValue(u, *value, unit);
        else
            ShaderUniforms::SetDefault(u, unit);
    }
}

// Picks the program for a draw, falling back to the error shader.
const Shader* UseShader(const Material* material, const std::shared_ptr<Shader>& fallback) {
    // A draw without a material uses the caller's fallback: the error shader for meshes, the blit
    // shader for blits. The result is null when not even the error shader can be used, and callers
    // then drop the draw.
    const std::shared_ptr<Shader>& wanted = material ? material->drawingShader() : fallback;
    if (wanted->Use()) return wanted.get();
    if (Shader::errorShader()->Use()) return Shader::errorShader().get();
    return nullptr;
}

// The corners are given in clip space, so no matrix is needed to cover the target. They run
// clockwise to match glFrontFace(GL_CW), and BlitTo counts on the six indices. Made on demand, and
// again after ReleaseDeviceResources.
Mesh& FullScreenQuad() {
    auto& q = S().quad;
    if (!q) {
        q = Mesh::Create("FullScreenQuad");
        q->SetVertices({{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}});
        q->SetUVs({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
        q->SetTriangles({0, 1, 2, 0, 2, 3});
    }
    return *q;
}

// Used by particle systems that have no material. The flag is set before the lookup, so a missing
// shader is looked for once and not in each frame; the result is then null and callers must allow
// for that.
const Material* DefaultParticleMaterial() {
    State& s = S();
    if (!s.particleMaterialTried) {
        s.particleMaterialTried = true;
        if (auto shader = Shader::Find("Shaders/Particle")) {
            s.particleMaterial = Material::Create(shader);
            // A soft round spot, so that untextured particles are not squares.
            const int n = 32;
            auto spot = Texture2D::Create(n, n);
            for (int y = 0; y < n; ++y)
                for (int x = 0; x < n; ++x) {
                    // The centre of the pixel is mapped to -1..1: x = 0 gives -0.96875 and x = 16
                    // gives 0.03125.
                    float dx = (x + 0.5f) / n * 2.0f - 1.0f, dy = (y + 0.5f) / n * 2.0f - 1.0f;
                    // Falls from 1 in the middle to 0 at the circle's edge, and the clamp keeps
                    // the corners, farther out than 1, at 0. The curve below eases both ends: 0.5
                    // stays 0.5, while 0.25 becomes 0.15625.
                    float a = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
                    spot->SetPixel(x, y, Color(1, 1, 1, a * a * (3.0f - 2.0f * a)));
                }
            spot->SetName("Default-Particle");
            spot->SetWrapMode(TextureWrapMode::Clamp);
            s.particleMaterial->SetMainTexture(spot);
        }
    }
    return s.particleMaterial.get();
}

// Draws view-space normals as colours, for passes that ask for them. Normals go through the
// transposed inverse of the model matrix so that uneven scaling keeps them at right angles to the
// surface. The range -1..1 is packed into 0..1: (0, 0, 1) is stored as (0.5, 0.5, 1).
const std::shared_ptr<Material>& NormalsMaterial() {
    static std::shared_ptr<Material> m = Material::Create(Shader::FromCombinedSource("Hidden/CameraNormals", R"(
uniform mat4 _ObjectToWorld;
uniform mat4 _WorldToObject;
uniform mat4 _ViewMatrix;
uniform mat4 _ViewProjection;
#ifdef VERTEX
in vec3 a_Position;
in vec3 a_Normal;
out vec3 v_normal;
void main() {
    vec3 world = (transpose(_WorldToObject) * vec4(a_Normal, 0.0)).xyz;
    v_normal = mat3(_ViewMatrix) * world;
    gl_Position = _ViewProjection * _ObjectToWorld * vec4(a_Position, 1.0);
}
#endif
#ifdef FRAGMENT
in vec3 v_normal;
out vec4 fragColor;
void main() { fragColor = vec4(normalize(v_normal) * 0.5 + 0.5, 1.0); }
#endif
)"));
    return m;
}

// One submesh to draw for the current camera. Its pointers own nothing: the mesh filters, the
// renderers' materials and State's billboards keep the objects alive, so items are meant for the
// camera that collected them. `distance` is squared, which sorts the same and saves a root.
struct DrawItem {
    Mesh* mesh;
    int subMesh;
    const Material* material;
    Matrix4x4 model;
    int queue;
    float distance;
    bool isStatic;        // on a static object: may come from the static picture
    bool cached = false;  // drawn into the static picture, not in this frame
};

bool LayerInMask(int mask, int layer) { return layer >= 0 && layer < 32 && (mask & (1 << layer)) != 0; }

// Inside or touching the view volume (planes of the clip-space box).
bool InFrustum(const Matrix4x4& vp, const Bounds& b) {
    // For column vectors the clip planes are sums and differences of the matrix rows: x >= -w
    // becomes (r3 + r0) · p >= 0, and so on for the six sides.
    const Vector4 r0 = vp.GetRow(0), r1 = vp.GetRow(1), r2 = vp.GetRow(2), r3 = vp.GetRow(3);
    const Vector4 planes[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (const Vector4& p : planes) {
        // d is the plane's value at the box's centre and r the most the extents can add to it. The
        // planes need no normalising, since both scale alike. With an identity matrix and the left
        // plane (1, 0, 0, 1), a centre at x = -1.5 gives d = -0.5: extent 0.4 is rejected, 0.6 is
        // kept. A box near a corner may be kept although it lies outside, which costs a draw but
        // loses nothing.
        float d = p.x * b.center.x + p.y * b.center.y + p.z * b.center.z + p.w;
        float r = std::abs(p.x) * b.extents.x + std::abs(p.y) * b.extents.y + std::abs(p.z) * b.extents.z;
        if (d + r < 0.0f) return false;
    }
    return true;
}

// Lists what this camera may draw, in no drawing order; DrawItems sorts it. Meshes are tested
// against layer and frustum, particle systems against layer alone.
void CollectItems(Camera& cam, std::vector<DrawItem>& items) {
    const Matrix4x4& vp = S().view.viewProjection;
    const Vector3 eye = S().view.cameraPos;
    const int mask = cam.cullingMask();
    for (MeshRenderer* r : MeshRenderer::activeRenderers()) {
        GameObject* o = r->gameObject();
        if (!LayerInMask(mask, o->layer())) continue;
        MeshFilter* f = r->meshFilter();
        if (!f || !f->sharedMesh() || f->sharedMesh()->vertexCount() == 0) continue;
        Bounds world = r->bounds();
        if (!InFrustum(vp, world)) continue;
        const Matrix4x4& model = o->transform()->localToWorldMatrix();
        float dist = (world.center - eye).sqrMagnitude();
        const auto& materials = r->sharedMaterials();
        // Submeshes are paired with materials by index, and the shorter list ends the loop: three
        // submeshes with two materials draw the first two. A null entry still draws, in queue 2000
        // and with the error shader.
        for (int i = 0; i < f->sharedMesh()->subMeshCount() && i < static_cast<int>(materials.size()); ++i) {
            const Material* m = materials[static_cast<std::size_t>(i)].get();
            items.push_back({f->sharedMesh().get(), i, m, model, m ? m->renderQueue() : 2000, dist, o->isStatic()});
        }
    }
    std::vector<std::shared_ptr<Mesh>>& billboards = S().billboards;
    std::size_t drawn = 0;
    for (ParticleSystem* p : ParticleSystem::activeSystems()) {
        if (p->particleCount() == 0 || !LayerInMask(mask, p->gameObject()->layer())) continue;
        const Material* m = p->material() ? p->material().get() : DefaultParticleMaterial();
        // The pool grows only when a camera draws more systems than any camera did since the pool
        // was last emptied.
        if (drawn == billboards.size()) {
            billboards.push_back(Mesh::Create("Particles"));
            billboards.back()->MarkDynamic();
        }
        // This refers to the mesh itself, not to the vector's slot, so later growth of the vector
        // leaves it and the pointers in `items` intact. The next camera starts again at slot 0 and
        // refills the same meshes, so a camera's items must be drawn before the next one collects.
        Mesh& mesh = *billboards[drawn++];
        p->BuildBillboards(cam, mesh);
        float dist = (p->transform()->position() - eye).sqrMagnitude();
        // The identity matrix means the billboards' vertices have to be in world space already.
        // Particles are not marked static, so they stay out of the static picture.
        items.push_back({&mesh, 0, m, Matrix4x4::identity(), m ? m->renderQueue() : 3000, dist, false});
    }
}

// A stable sort that needs no buffer (std::stable_sort allocates one): the
// lists sorted each frame are short, and a steady frame must not allocate.
template <class T, class Less> void InsertionSort(std::vector<T>& v, Less less) {
    // Elements move left only past those strictly greater, so equal ones keep their order: depths
    // 1 (A), 0 (B), 1 (C) become B, A, C.
    for (std::size_t i = 1; i < v.size(); ++i) {
        T x = v[i];
        std::size_t j = i;
        for (; j > 0 && less(x, v[j - 1]); --j) v[j] = v[j - 1];
        v[j] = x;
    }
}

// Draws the opaque or the transparent items in their order; `cached` picks
// the items of the static picture (or all but them).
void DrawItems(std::vector<DrawItem>& items, bool transparent, bool cached = false) {
    // Holds pointers into `items`, so that vector must not grow or shrink until the draws below
    // are done.
    static std::vector<DrawItem*> list;  // reused every frame
    list.clear();
    for (DrawItem& i : items)
        if ((i.queue >= 2500) == transparent && i.cached == cached) list.push_back(&i);
    // Items are contiguous, so their addresses break ties in their original order.
    std::sort(list.begin(), list.end(), [transparent](const DrawItem* a, const DrawItem* b) {
        // Queue first, with 2500 as the border between opaque and transparent. Within a queue,
        // opaque items go near to far, so hidden pixels fail the depth test early, and transparent
        // ones far to near, so that blending builds up from the back: squared distances 4 and 9
        // draw as 4, 9 or as 9, 4.
        if (a->queue != b->queue) return a->queue < b->queue;
        if (a->distance != b->distance) return transparent ? a->distance > b->distance : a->distance < b->distance;
        return a < b;
    });
    for (DrawItem* i : list) Renderer::DrawMesh(*i->mesh, i->subMesh, i->model, i->material);
}

// 64-bit FNV-1a over what a static picture was drawn from.
class Hasher {
public:
    // Each byte is mixed in before the multiplication, so order counts: the same items hashed in
    // another order give another value.
    void Bytes(const void* data, std::size_t size) {
        const auto* b = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) _h = (_h ^ b[i]) * 1099511628211ull;
    }
    // Takes the object's own bytes. A pointer counts by its address, not by what it points to,
    // which is why versions are hashed next to mesh and texture pointers.
    template <class T> void Add(const T& v) { Bytes(&v, sizeof v); }
    std::uint64_t value() const { return _h; }

private:
    std::uint64_t _h = 14695981039346656037ull;
};

// What a static item's picture depends on besides the view: its mesh, place,
// shader and the values its uniforms take. False when it cannot be kept: not
// plainly opaque (blended, or not writing depth), animated by time, sampling a
// texture that is drawn into, or with a shader not built yet.
bool HashStaticItem(const DrawItem& it, Hasher& h) {
    // A false return can leave `h` partly filled, so the caller passes a fresh hasher for each
    // item and drops it on failure.
    if (!it.material) return false;
    const std::shared_ptr<Shader>& shader = it.material->drawingShader();
    const ShaderRenderState& st = shader->renderState();
    if (st.blend != BlendMode::Off || !st.zWrite ||
        (st.zTest != CompareFunction::Less && st.zTest != CompareFunction::LessEqual))
        return false;
    if (shader->uniforms().empty()) return false;
    h.Add(it.mesh);
    // The address alone would miss a mesh edited in place; the version tells the two contents
    // apart.
    h.Add(it.mesh->version());
    h.Add(it.subMesh);
    h.Add(shader.get());
    h.Add(it.material);
    h.Add(it.model);
    for (const Shader::Uniform& u : shader->uniforms()) {
        auto b = Builtins().find(u.name);
        if (b != Builtins().end()) {
            if (b->second == kTime) return false;
            continue;  // the rest come from the view or the model
        }
        const ShaderPropertyValue* value = it.material->FindProperty(u.name);
        if (!value) value = Shader::FindGlobal(u.name);
        // The kind of value is hashed too, so that two kinds with equal bytes do not pass for the
        // same. The 99 marks a uniform that neither the material nor the globals set.
        h.Add(value ? value->index() : std::size_t(99));
        if (!value) continue;
        if (const auto* t = std::get_if<std::shared_ptr<Texture>>(value)) {
            const Texture* texture = t->get();
            // A null texture is allowed and hashes as a null address. Other kinds than Texture2D,
            // such as a RenderTexture, are turned down.
            if (texture && !dynamic_cast<const Texture2D*>(texture)) return false;
            h.Add(texture);
            if (texture) h.Add(texture->contentVersion());
        } else {
            std::visit(
                [&h](const auto& v) {
                    using V = std::decay_t<decltype(v)>;
                    // The texture case was handled above, but the lambda is compiled for each
                    // alternative of the variant, hence the compile-time test.
                    if constexpr (!std::is_same_v<V, std::shared_ptr<Texture>>) h.Add(v);
                },
                *value);
        }
    }
    return true;
}

// Turns a rectangle in fractions of the target into pixels. It rounds edges instead of sizes, so
// neighbours meet without a gap: on a target 101 wide, 0..0.5 becomes 0..51 and 0.5..1 becomes
// 51..101. The scissor box is set as well, so that ClearTarget stays inside the camera's part.
void Viewport(const Rect& rect, RenderTexture& target) {
    const float w = static_cast<float>(target.width()), h = static_cast<float>(target.height());
    int x0 = static_cast<int>(std::lround(std::clamp(rect.x, 0.0f, 1.0f) * w));
    int y0 = static_cast<int>(std::lround(std::clamp(rect.y, 0.0f, 1.0f) * h));
    int x1 = static_cast<int>(std::lround(std::clamp(rect.xMax(), 0.0f, 1.0f) * w));
    int y1 = static_cast<int>(std::lround(std::clamp(rect.yMax(), 0.0f, 1.0f) * h));
    glViewport(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
    glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
}

// Returns the texture in the slot, replacing it when the size differs. Depth is not compared, so a
// slot should be asked for with the same depth each time. A new texture has no picture yet.
std::shared_ptr<RenderTexture> EnsureTarget(std::shared_ptr<RenderTexture>& rt, int w, int h, int depth,
                                            const char* name) {
    if (!rt || rt->width() != w || rt->height() != h) {
        rt = RenderTexture::Create(w, h, depth);
        rt->SetName(name);
    }
    return rt;
}

// A base camera that clears all of its target and lets no pass draw before
// the opaque objects may start its frame from the static picture.
bool MayUseStaticPicture(const Camera& cam, const RenderTexture& target, const std::vector<RenderPass*>& passes) {
    // The copy covers the whole target and brings depth along, so the target needs a depth buffer
    // and the camera must fill all of it.
    if (!S().keepStaticPicture || target.depth() <= 0 || cam.rect() != Rect(0, 0, 1, 1)) return false;
    if (cam.clearFlags() != CameraClearFlags::SolidColor && cam.clearFlags() != CameraClearFlags::Skybox) return false;
    // Such a pass runs after the picture is copied in, so it would find the static objects already
    // there instead of a cleared target.
    return std::none_of(passes.begin(), passes.end(), [](const RenderPass* p) {
        return static_cast<int>(p->renderPassEvent()) <= static_cast<int>(RenderPassEvent::BeforeRenderingOpaques);
    });
}

// The static objects' opaque drawing comes from a picture kept between
// frames: drawn again (cleared to the camera's background, the static items
// in their order) only when something it was drawn from changed, then copied
// with its depth into `target`, over which the frame draws the rest. The
// static items are marked as cached. False (nothing done) when no visible
// static item can be kept.
bool DrawStaticPicture(const Camera& cam, RenderTexture& target, std::vector<DrawItem>& items) {
    State& s = S();
    const View& v = s.view;
    Hasher h;
    bool any = false;
    for (DrawItem& it : items) {
        if (!it.isStatic || it.queue >= 2500) continue;
        // Each item is hashed by itself first: one that cannot be kept then adds nothing to the
        // signature and is drawn in the ordinary way over the copied picture.
        Hasher item;
        if (!HashStaticItem(it, item)) continue;
        it.cached = any = true;
        h.Add(item.value());
    }
    if (!any) return false;
    EnsureTarget(s.picture, target.width(), target.height(), 24, "StaticPicture");
    // A picture just made anew, after a resize for instance, is blank. Its address and the device
    // epoch go into the hash so that a new texture or a new context leads to a new drawing.
    h.Add(s.picture.get());
    h.Add(GraphicsDevice::epoch());
    // Camera and lights count as well: a moving camera redraws the picture in each frame, and the
    // gain comes while it stands still.
    h.Add(v.view);
    h.Add(v.projection);
    h.Add(v.cameraPos);
    h.Add(v.lightDir);
    h.Add(v.lightColor);
    h.Add(v.point);
    h.Add(v.pointColor);
    h.Add(v.pointCount);
    h.Add(v.width);
    h.Add(v.height);
    h.Add(Light::ambientColor());
    h.Add(cam.backgroundColor());
    if (!s.pictureValid || s.pictureSignature != h.value()) {
        // Dropped before drawing starts, so a build that fails halfway is not taken for a finished
        // picture next time.
        s.pictureValid = false;
        if (!Renderer::BindTarget(s.picture.get())) {
            // The marks are taken back so that the caller's DrawItems, which passes over cached
            // items, draws them after all.
            for (DrawItem& it : items) it.cached = false;
            return false;
        }
        Renderer::ClearTarget(true, true, cam.backgroundColor());
        DrawItems(items, false, true);
        s.pictureSignature = h.value();
        s.pictureValid = true;
        ++s.pictureBuilds;
    }
    // Source and target are bound to different points here, so the caller must bind the camera's
    // target again. Blits obey the scissor test, hence the disable. Depth can be copied only with
    // GL_NEAREST, and both sides have the same size.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.picture->framebuffer());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target.framebuffer());
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(0, 0, target.width(), target.height(), 0, 0, target.width(), target.height(),
                      GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    return true;
}

}  // namespace

// The flag keeps the hook single; a second one would render each frame twice.
void Renderer::EnsureInstalled() {
    if (_installed) return;
    _installed = true;
    World::Get().AddStageHook(FrameStage::Render, [] { RenderFrame(); });
}

void Renderer::SetRenderScale(float scale) {
    // Written as a negated range test so that NaN, for which each comparison is false, is refused
    // too.
    if (!(scale > 0.0f && scale <= 2.0f)) throw std::invalid_argument("Render scale must be in (0, 2]");
    _renderScale = scale;
}

// Rounded to the nearest pixel and at least 1, because a render texture cannot be made with size
// 0: 1280 at 0.75 gives 960, and 1279 at 0.5 gives 640.
int Renderer::sceneWidth() { return std::max(1, static_cast<int>(std::lround(Screen::width() * _renderScale))); }
int Renderer::sceneHeight() { return std::max(1, static_cast<int>(std::lround(Screen::height() * _renderScale))); }

// Null and features already in the list are ignored, so Create runs once for each entry. It runs
// before the insertion: if it throws, the list is unchanged.
void Renderer::AddRendererFeature(std::shared_ptr<RendererFeature> feature) {
    if (!feature) return;
    auto& f = S().features;
    if (std::find(f.begin(), f.end(), feature) != f.end()) return;
    feature->Create();
    f.push_back(std::move(feature));
}

void Renderer::RemoveRendererFeature(const std::shared_ptr<RendererFeature>& feature) {
    auto& f = S().features;
    auto it = std::find(f.begin(), f.end(), feature);
    if (it == f.end()) return;
    (*it)->Dispose();
    f.erase(it);
}

void Renderer::ClearRendererFeatures() {
    // The list is emptied before anything is disposed, so a Dispose that adds or removes features
    // does not disturb this loop.
    auto features = std::move(S().features);
    S().features.clear();
    for (auto& f : features) f->Dispose();
}

const std::vector<std::shared_ptr<RendererFeature>>& Renderer::rendererFeatures() { return S().features; }

namespace {
// The scene scaled to the window in `frame`, as the window shows it. The
// caller rebinds what it draws into next.
void ScaleSceneToFrame() {
    State& s = S();
    // At scale 1 `frame` is the scene itself. After a change of scale that sharing has to end, or
    // the scene would be scaled onto itself when the rounded sizes happen to match.
    if (s.frame == s.scene) s.frame.reset();
    EnsureTarget(s.frame, Screen::width(), Screen::height(), 0, "FrameBuffer");
    s.frame->SetFilterMode(FilterMode::Point);
    // The blit samples the scene through its own filter, so this is what smooths the scaling. The
    // frame is read pixel for pixel and uses point filtering.
    s.scene->SetFilterMode(FilterMode::Bilinear);
    Renderer::BlitTo(s.scene.get(), s.frame.get(), nullptr);
    s.frameMade = true;
}
}  // namespace

// Null until a frame has been drawn. When the last frame exists only at scene size, this call
// makes the window-size copy, so it can draw and leaves the window's framebuffer bound.
const std::shared_ptr<RenderTexture>& Renderer::frameTexture() {
    static const std::shared_ptr<RenderTexture> none;
    State& s = S();
    if (!s.frameValid) return none;
    if (!s.frameMade && s.scene && GraphicsDevice::available()) {
        ScaleSceneToFrame();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    return s.frameMade ? s.frame : none;
}

// Also sets viewport and scissor box to the whole target, so a camera's smaller rectangle has to
// be set after it. False means that nothing was bound: no context, no target, or no framebuffer.
bool Renderer::BindTarget(RenderTexture* target) {
    if (!GraphicsDevice::available() || !target) return false;
    GLuint fbo = target->framebuffer();
    if (!fbo) return false;
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, target->width(), target->height());
    glScissor(0, 0, target->width(), target->height());
    return true;
}

void Renderer::ClearTexture(RenderTexture* target, Color background) {
    if (!GraphicsDevice::available() || !target) return;
    // Binding, viewport and scissor box are saved and put back, so this can be called while
    // something else is being drawn.
    GLint previous = 0;
    GLint viewport[4] = {};
    GLint scissor[4] = {};
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_SCISSOR_BOX, scissor);
    if (BindTarget(target)) ClearTarget(true, true, background);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glScissor(scissor[0], scissor[1], scissor[2], scissor[3]);
}
void Renderer::ClearTarget(bool depth, bool color, Color background) {
    if (!GraphicsDevice::available() || (!depth && !color)) return;
    // The clear is held to the scissor box last set by BindTarget or Viewport, so a camera
    // covering half the target leaves the other half alone.
    glEnable(GL_SCISSOR_TEST);
    glClearColor(background.r, background.g, background.b, background.a);
    glClearDepth(1.0);
    // glClear obeys the write masks. A transparent draw before this may have turned depth writing
    // off, and the depth would then stay uncleared.
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClear((color ? GL_COLOR_BUFFER_BIT : 0) | (depth ? GL_DEPTH_BUFFER_BIT : 0));
    glDisable(GL_SCISSOR_TEST);
}

// Draws into whatever target is bound, with the view last given to SetView. It returns without
// drawing for an empty submesh, for a mesh that cannot be bound, or when no shader can be used.
void Renderer::DrawMesh(Mesh& mesh, int subMesh, const Matrix4x4& objectToWorld, const Material* material) {
    if (!GraphicsDevice::available()) return;
    int first = 0, count = 0;
    mesh.SubMeshRange(subMesh, first, count);
    if (count == 0 || !mesh.BindForDraw()) return;
    const Shader* shader = UseShader(material, Shader::errorShader());
    if (!shader) return;
    ApplyRenderState(shader->renderState(), false);
    SetUniforms(*shader, material, objectToWorld, nullptr);
    GLenum mode = GL_TRIANGLES;
    switch (mesh.GetTopology(subMesh)) {
        case MeshTopology::Triangles: mode = GL_TRIANGLES; break;
        case MeshTopology::Lines: mode = GL_LINES; break;
        case MeshTopology::Points: mode = GL_POINTS; break;
    }
    // With an index buffer bound, the pointer argument is an offset in bytes: a submesh starting
    // at index 300 starts at byte 1200.
    glDrawElements(mode, count, GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(static_cast<std::uintptr_t>(first) * sizeof(std::uint32_t)));
    ++_drawCalls;
}

// Fills the whole of `dest` by drawing a quad that samples `source`, through the material or the
// plain blit shader. It leaves `dest` bound, with a viewport of its full size. A null source reads
// as black.
void Renderer::BlitTo(Texture* source, RenderTexture* dest, const Material* material) {
    if (!GraphicsDevice::available() || !dest) return;
    std::shared_ptr<RenderTexture> copy;
    if (source == dest) {
        // A target cannot be sampled while drawn into: read from a copy.
        copy = RenderTexture::GetTemporary(dest->width(), dest->height(), 0, FilterMode::Point);
        // This calls itself one level deep at most, since the copy is a different texture from the
        // source.
        BlitTo(source, copy.get(), nullptr);
        source = copy.get();
    }
    if (!BindTarget(dest)) return;
    Mesh& quad = FullScreenQuad();
    if (!quad.BindForDraw()) return;
    const Shader* shader = UseShader(material, Shader::blitShader());
    if (!shader) return;
    // Depth is forced off so that the quad covers each pixel whatever the target's depth holds,
    // and leaves that depth unchanged.
    ApplyRenderState(shader->renderState(), true);
    SetUniforms(*shader, material, Matrix4x4::identity(), source ? source : Texture2D::blackTexture().get());
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
    ++_drawCalls;
    if (copy) RenderTexture::ReleaseTemporary(copy);
}

// Effects run in the order of the components, each reading a copy of what the one before left in
// the target. An effect that draws nothing leaves the picture as it was.
void Renderer::ApplyImageEffects(Camera& camera, RenderTexture& target) {
    GameObject* owner = camera.gameObject();
    if (!owner) return;
    for (const auto& component : owner->components()) {
        auto* effect = dynamic_cast<ImageEffect*>(component.get());
        auto* behaviour = dynamic_cast<Behaviour*>(component.get());
        // The two casts are separate because an effect need not be a Behaviour; one that is not
        // has no enabled flag and takes part.
        if (!effect || (behaviour && !behaviour->enabled())) continue;
        std::shared_ptr<RenderTexture> copy = RenderTexture::GetTemporary(target.width(), target.height(), 0);
        BlitTo(&target, copy.get(), nullptr);
        if (BindTarget(&target)) effect->OnRenderImage(*copy, target);
        RenderTexture::ReleaseTemporary(copy);
    }
    // The blits changed target and viewport, so the camera's own are set again for whatever
    // follows.
    BindTarget(&target);
    Viewport(camera.rect(), target);
}

// Draws a base camera and its overlay cameras, one after the other, into the same target. The
// static containers inside keep their storage from call to call, so a pass must not start another
// stack.
void Renderer::RenderStack(Camera& base, RenderTexture* target) {
    static std::vector<Camera*> cameras;  // reused every frame; stacks are not rendered re-entrantly
    cameras.clear();
    cameras.push_back(&base);
    // References whose camera is gone, the base itself, and cameras that are inactive or not of
    // overlay type are left out.
    for (const Ref<Camera>& r : base.cameraStack())
        if (Camera* c = r.get(); c && c != &base && c->isActiveAndEnabled() && c->renderType() == CameraRenderType::Overlay)
            cameras.push_back(c);

    std::shared_ptr<RenderTexture> targetRef = base.targetTexture() ? base.targetTexture() : S().scene;
    // Gates the drawing done here. Feature passes are still queued and executed without it, so a
    // pass has to cope with a missing context.
    const bool gl = GraphicsDevice::available() && !_skipping && target;
    static std::vector<DrawItem> items;
    for (std::size_t i = 0; i < cameras.size(); ++i) {
        Camera& cam = *cameras[i];
        RenderingData data;
        data.camera = &cam;
        data.cameraColorTarget = RenderTargetIdentifier(targetRef);
        data.width = target ? target->width() : 0;
        data.height = target ? target->height() : 0;
        data.postProcessingEnabled = cam.renderPostProcessing();

        static RenderPassQueue queue;
        queue.Clear();
        // Asked anew for each camera, so a feature can decide by the camera in `data`. Passes for
        // the same event keep the order in which features were added.
        for (const auto& f : S().features)
            if (f->isActive()) f->AddRenderPasses(queue, data);
        static std::vector<RenderPass*> passes;
        passes = queue.passes();
        InsertionSort(passes, [](const RenderPass* a, const RenderPass* b) {
            return static_cast<int>(a->renderPassEvent()) < static_cast<int>(b->renderPassEvent());
        });
        RenderContext context(data);

        auto bindCamera = [&] {
            if (!gl || !BindTarget(target)) return;
            Viewport(cam.rect(), *target);
        };
        // Depth and normals are made once per camera, when a pass first asks.
        std::shared_ptr<RenderTexture> depthCopy, normals;
        // Prepares what a pass wants to sample, before it runs. Depth is copied because the
        // target's own cannot be read while being drawn into. The copy is a snapshot of the first
        // request, and later passes of this camera get the same one.
        auto prepareInputs = [&](RenderPassInput input) {
            if (!gl) return;
            if (HasInput(input, RenderPassInput::Depth) && !depthCopy && target->depth() > 0) {
                depthCopy = RenderTexture::GetTemporary(target->width(), target->height(), 24, FilterMode::Point);
                if (GLuint to = depthCopy->framebuffer()) {
                    glBindFramebuffer(GL_READ_FRAMEBUFFER, target->framebuffer());
                    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
                    glBlitFramebuffer(0, 0, target->width(), target->height(), 0, 0, target->width(), target->height(),
                                      GL_DEPTH_BUFFER_BIT, GL_NEAREST);
                }
                Shader::SetGlobalTexture("_CameraDepthTexture", depthCopy->depthTexture());
            }
            // Made by drawing the opaque items once more with the normals material, so it needs
            // `items` filled. Items from the static picture are included, since that picture holds
            // no normals.
            if (HasInput(input, RenderPassInput::Normal) && !normals) {
                normals = RenderTexture::GetTemporary(target->width(), target->height(), 24, FilterMode::Point);
                if (BindTarget(normals.get())) {
                    Viewport(cam.rect(), *normals);
                    ClearTarget(true, true, Color::clear());
                    for (const DrawItem& it : items)
                        if (it.queue < 2500) DrawMesh(*it.mesh, it.subMesh, it.model, NormalsMaterial().get());
                }
                Shader::SetGlobalTexture("_CameraNormalsTexture", normals);
            }
            bindCamera();
        };
        // `next` lives outside the lambda, so each runPasses call goes on where the last one
        // stopped and no pass runs twice. This relies on the sorted list and on rising limits.
        std::size_t next = 0;
        auto runPasses = [&](int upTo) {
            while (next < passes.size() && static_cast<int>(passes[next]->renderPassEvent()) <= upTo) {
                prepareInputs(passes[next]->input());
                passes[next++]->Execute(context, data);
                // A pass may bind targets of its own, so the camera's is set again after each one.
                bindCamera();
            }
        };

        bindCamera();
        SetView(cam, std::max(1, data.width), std::max(1, data.height));
        items.clear();
        if (gl) {
            CollectItems(cam, items);
            // Front faces are wound clockwise; culling in ApplyRenderState depends on this.
            glFrontFace(GL_CW);
            if (i == 0 && MayUseStaticPicture(cam, *target, passes) && DrawStaticPicture(cam, *target, items)) {
                bindCamera();
            } else {
                // An overlay camera clears depth but not colour, so it draws over the cameras
                // before it without being hidden by their geometry. For the base camera the flags
                // decide: Nothing clears neither, and a mode other than SolidColor and Skybox
                // clears depth alone.
                bool color = false, depth = true;
                if (i == 0) {
                    color = cam.clearFlags() == CameraClearFlags::Skybox ||
                            cam.clearFlags() == CameraClearFlags::SolidColor;
                    depth = cam.clearFlags() != CameraClearFlags::Nothing;
                }
                ClearTarget(depth, color, cam.backgroundColor());
            }
        }

        runPasses(static_cast<int>(RenderPassEvent::BeforeRenderingOpaques));
        // Leaves out the cached items, which came in with the static picture.
        if (gl) DrawItems(items, false);
        runPasses(static_cast<int>(RenderPassEvent::BeforeRenderingTransparents));
        if (gl) DrawItems(items, true);
        if (gl) UiCanvasRenderer::DrawCameraCanvases(cam, *target);
        // The last call also takes events numbered one above AfterRendering; a higher one would
        // not run.
        runPasses(static_cast<int>(RenderPassEvent::AfterRendering) + 1);
        if (gl) ApplyImageEffects(cam, *target);
        // The global is cleared before the texture goes back to the pool, so that later draws do
        // not sample a texture already handed to someone else.
        if (depthCopy) {
            Shader::ClearGlobal("_CameraDepthTexture");
            RenderTexture::ReleaseTemporary(depthCopy);
        }
        if (normals) {
            Shader::ClearGlobal("_CameraNormalsTexture");
            RenderTexture::ReleaseTemporary(normals);
        }
    }
}

// Draws one camera's stack outside the regular frame. Without a target texture of its own, the
// camera draws over the shared scene buffer.
void Renderer::RenderCamera(Camera& camera) {
    RenderTexture* target = camera.targetTexture().get();
    if (!target) target = EnsureTarget(S().scene, sceneWidth(), sceneHeight(), 24, "SceneBuffer").get();
    RenderStack(camera, target);
    if (GraphicsDevice::available()) glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

bool Renderer::ShotDueSoon() {
    // Looks a few frames ahead, so that drawing is already going when the shot is taken. At 10 s
    // with frames of 0.02 s, a shot is due soon from 10 + 0.02 * kShotLeadFrames seconds
    // downwards. The small margin absorbs rounding, as in TakeScreenshots.
    const float ahead = Time::unscaledTime() + static_cast<float>(kShotLeadFrames) * Time::unscaledDeltaTime();
    const auto& shots = S().screenshots;
    return std::any_of(shots.begin(), shots.end(),
                       [ahead](const ScreenshotRequest& r) { return r.atSeconds <= ahead + 1e-6f; });
}

bool Renderer::DrawsThisFrame() { return GraphicsDevice::available() && (!_drawOnlyForScreenshots || ShotDueSoon()); }

// Order matters here: volumes are updated before the cameras read them, overlays go on after the
// last camera, and screenshots come last so that they show the finished frame.
void Renderer::RenderFrame() {
    State& s = S();
    _drawCalls = 0;
    VolumeManager::Update();
    RenderTexture::ReleaseUnusedTemporaries();

    static std::vector<Camera*> cameras;  // reused every frame
    cameras.clear();
    for (Camera* c : Camera::allCameras())
        if (c->renderType() == CameraRenderType::Base) cameras.push_back(c);
    InsertionSort(cameras, [](const Camera* a, const Camera* b) { return a->depth() < b->depth(); });

    if (_drawOnlyForScreenshots) _skipping = !ShotDueSoon();
    // Ends the skipping on any way out, an exception included, so that RenderCamera calls between
    // frames do draw.
    struct EndSkip {
        ~EndSkip() { _skipping = false; }
    } endSkip;
    // Kept to notice a new buffer. EnsureTarget makes the new texture while the old one still
    // exists, so the two addresses cannot be equal by chance.
    const RenderTexture* lastScene = s.scene.get();
    RenderTexture* scene = EnsureTarget(s.scene, sceneWidth(), sceneHeight(), 24, "SceneBuffer").get();
    const bool gl = GraphicsDevice::available() && !_skipping;
    // Without its window-size copy the last frame lives only in the scene
    // buffer, which this frame draws over (or has just made anew).
    if (!s.frameMade && (gl || scene != lastScene)) s.frameValid = false;
    _drewLastFrame = gl;
    // Black where no camera draws, unless the first screen camera fills it all.
    auto firstScreen = std::find_if(cameras.begin(), cameras.end(), [](const Camera* c) { return !c->targetTexture(); });
    // A first camera with the rectangle (0, 0, 0.5, 1) leaves the right half unpainted, so the
    // black clear is needed; a full one that clears its colour makes it redundant.
    const bool covered = firstScreen != cameras.end() && (*firstScreen)->rect() == Rect(0, 0, 1, 1) &&
                         ((*firstScreen)->clearFlags() == CameraClearFlags::SolidColor ||
                          (*firstScreen)->clearFlags() == CameraClearFlags::Skybox);
    if (gl && !covered && BindTarget(scene)) ClearTarget(true, true, Color::black());
    // Cameras with their own target texture take their turn by depth too, so one whose texture is
    // shown on screen needs a lower depth than the camera showing it, or the picture is a frame
    // late.
    for (Camera* c : cameras) RenderStack(*c, c->targetTexture() ? c->targetTexture().get() : scene);

    if (gl) {
        s.frameMade = false;
        if (_renderScale == 1.0f) {
            // At scale 1 the scene already has the window's size and is shared instead of copied,
            // so overlays are drawn straight into the scene buffer.
            s.frame = s.scene;
            s.frameMade = true;
        } else if (UiCanvasRenderer::HasOverlayCanvasesToDraw()) {
            ScaleSceneToFrame();
        }
        // Overlays go over the finished frame at window size, never scaled.
        if (s.frameMade)
            UiCanvasRenderer::DrawOverlayCanvases(*s.frame);
        else
            UiCanvasRenderer::SkipOverlayCanvases();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        s.frameValid = true;
    }
    TakeScreenshots();
}

// Copies the last frame to the window. It draws no cameras, so it can be repeated when a frame was
// skipped. The window is black until a first frame exists.
void Renderer::Present(int width, int height) {
    if (!GraphicsDevice::available()) return;
    State& s = S();
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);  // blits and clears obey it
    // The window-size frame when it was made, else the scene scaled on the way.
    RenderTexture* picture = s.frameMade ? s.frame.get() : s.scene.get();
    if (!s.frameValid || !picture) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        return;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, picture->framebuffer());
    // Equal sizes are copied pixel for pixel; linear filtering is used when the picture has to be
    // stretched.
    const bool same = width == picture->width() && height == picture->height();
    glBlitFramebuffer(0, 0, picture->width(), picture->height(), 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                      same ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Writes the last drawn frame to a PNG file, making the window-size copy first if needed. Problems
// are logged and reported as false; there is no retry.
bool Renderer::CaptureFrame(const std::string& path) {
    const std::shared_ptr<RenderTexture>& frame = GraphicsDevice::available() ? frameTexture() : nullptr;
    if (!frame) {
        Log::Error("Screenshot '{}' not written: no frame has been drawn (rendering needs a GL context)", path);
        return false;
    }
    const int w = frame->width(), h = frame->height();
    std::vector<Color32> pixels = frame->ReadPixels();
    // PNG rows go top first; the picture is opaque, as the window shows it.
    std::vector<Color32> flipped(pixels.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Color32 c = pixels[static_cast<std::size_t>(y) * w + x];
            c.a = 255;
            // Pixels are read bottom row first, so with h = 4 row 0 goes to row 3 and row 3 to row
            // 0.
            flipped[static_cast<std::size_t>(h - 1 - y) * w + x] = c;
        }
    if (!stbi_write_png(path.c_str(), w, h, 4, flipped.data(), w * 4)) {
        Log::Error("Screenshot '{}' could not be written", path);
        return false;
    }
    return true;
}

// Installs the render hook if needed, because a request is looked at only when RenderFrame runs.
void Renderer::RequestScreenshot(ScreenshotRequest request) {
    EnsureInstalled();
    S().screenshots.push_back(std::move(request));
}

int Renderer::pendingScreenshots() { return static_cast<int>(S().screenshots.size()); }

void Renderer::TakeScreenshots() {
    auto& list = S().screenshots;
    // The index stays put after an erase, since the next request has moved into that place. A
    // failed shot is removed as well, so one bad path does not log an error in each frame.
    for (std::size_t i = 0; i < list.size();) {
        if (Time::unscaledTime() + 1e-6f >= list[i].atSeconds) {
            if (CaptureFrame(list[i].path)) Log::Info("Screenshot written to {}", list[i].path);
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

void Renderer::DeclareScreenshotFlags(CommandLine& flags) {
    flags.Declare("screenshot", true, "write the window's picture to this PNG file");
    flags.Declare("at", true, "seconds after start for --screenshot (default 0: the first frame)");
    flags.Declare("redraw-static", false, "draw static objects in every frame, keeping no picture of them (to compare)");
}

void Renderer::ApplyScreenshotFlags(const CommandLine& flags) {
    if (flags.Has("redraw-static")) SetKeepsStaticPicture(false);
    if (auto path = flags.Value("screenshot"))
        RequestScreenshot({*path, static_cast<float>(flags.Number("at", 0.0))});
}

// Draws each material once into tiny targets, because graphics drivers often finish preparing a
// program at its first real draw, which would otherwise stall a frame during play. Two targets
// stand for the two kinds used later, with depth and without. The scene buffer and the last frame
// are not touched.
void Renderer::WarmUp() {
    if (!GraphicsDevice::available()) return;
    State& s = S();
    RenderTexture* withDepth = EnsureTarget(s.warmDepth, 4, 4, 24, "WarmUpDepth").get();
    RenderTexture* colorOnly = EnsureTarget(s.warmColor, 4, 4, 0, "WarmUpColor").get();
    if (!BindTarget(withDepth)) return;
    const int calls = _drawCalls;
    // Materials are shared by many objects, so each is drawn once, at the first object found with
    // it. Null materials are passed over.
    std::unordered_set<const Material*> seen;
    std::vector<std::pair<const Texture*, const Material*>> cameraCanvases, overlays;
    std::unordered_set<const Texture*> seenCamera, seenOverlay;
    World::Get().ForEachObject([&](GameObject* o) {
        for (const auto& component : o->components()) {
            if (auto* r = dynamic_cast<MeshRenderer*>(component.get())) {
                MeshFilter* f = r->meshFilter();
                if (!f) continue;
                // A mesh made later (an effect's, built when it plays) draws as the quad does.
                const bool empty = !f->sharedMesh() || f->sharedMesh()->vertexCount() == 0;
                Mesh& mesh = empty ? FullScreenQuad() : *f->sharedMesh();
                const auto& materials = r->sharedMaterials();
                for (int i = 0; i < mesh.subMeshCount() && i < static_cast<int>(materials.size()); ++i) {
                    const Material* m = materials[static_cast<std::size_t>(i)].get();
                    if (m && seen.insert(m).second) DrawMesh(mesh, i, Matrix4x4::identity(), m);
                }
            } else if (auto* p = dynamic_cast<ParticleSystem*>(component.get())) {
                const Material* m = p->material() ? p->material().get() : DefaultParticleMaterial();
                if (m && seen.insert(m).second) DrawMesh(FullScreenQuad(), 0, Matrix4x4::identity(), m);
            } else if (auto* g = dynamic_cast<UI::Graphic*>(component.get())) {
                const UI::Canvas* canvas = g->canvas();
                const UI::Canvas* root = canvas ? canvas->rootCanvas() : nullptr;
                if (!root) continue;
                // An overlay canvas goes to the frame without depth, and so does one that has no
                // world camera, whatever its mode says.
                const bool overlay = root->renderMode() == UI::RenderMode::ScreenSpaceOverlay || !root->worldCamera();
                const Texture* t = g->mainTexture();
                auto& seenHere = overlay ? seenOverlay : seenCamera;
                // Graphics without a material of their own differ here only by texture, so one for
                // each texture is enough, counted separately for both targets. Those with a
                // material are all passed on.
                if (!g->material() && !seenHere.insert(t).second) continue;
                (overlay ? overlays : cameraCanvases).emplace_back(t, g->material().get());
            }
        }
    });
    // Camera canvases draw into the scene buffer, overlays into the frame.
    UiCanvasRenderer::WarmUp(cameraCanvases, *withDepth);
    UiCanvasRenderer::WarmUp(overlays, *colorOnly);
    _drawCalls = calls;  // not the frame's drawing
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Renderer::SetKeepsStaticPicture(bool on) {
    S().keepStaticPicture = on;
    // The picture is dropped in both directions, so switching back on does not show one kept from
    // before.
    S().pictureValid = false;
}

bool Renderer::keepsStaticPicture() { return S().keepStaticPicture; }

int Renderer::staticPictureBuilds() { return S().pictureBuilds; }

// Lets go of the textures and meshes tied to the GL context. Features, screenshot requests and
// settings stay. Afterwards frameTexture returns null until a new frame has been drawn.
void Renderer::ReleaseDeviceResources() {
    State& s = S();
    s.picture.reset();
    s.pictureValid = false;
    s.warmDepth.reset();
    s.warmColor.reset();
    // Everything here is re-made on demand in the next context.
    s.scene.reset();
    s.frame.reset();
    s.frameValid = false;
    s.frameMade = false;
    s.quad.reset();
    s.billboards.clear();
    UiCanvasRenderer::ReleaseDeviceResources();
}

}  // namespace Engine
