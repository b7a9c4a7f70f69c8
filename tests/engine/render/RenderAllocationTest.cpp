// What the frame's drawing rebuilds every frame (particle billboards, meshes
// streamed to the GPU) must not touch the heap once it has reached its size:
// a steady frame allocates nothing of its own.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CountingAllocator.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/SdlBackend.h"
#include "engine/render/Camera.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/Mesh.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/MeshFilter.h"

using namespace Engine;

namespace {

class RenderAllocationTest : public ::testing::Test {
protected:
    void TearDown() override { World::Reset(); }

    // False (with the reason in _noWindow) where the machine has no GL.
    bool OpenOffscreenWindow() {
        try {
            SdlBackendOptions o;
            o.offscreen = true;
            o.width = 64;
            o.height = 64;
            _backend = std::make_unique<SdlBackend>(o);
            return true;
        } catch (const std::exception& e) {
            _noWindow = e.what();
            return false;
        }
    }

    // A camera three units back, clearing to a solid colour, drawing into target.
    static Camera* CameraOnto(const std::shared_ptr<RenderTexture>& target) {
        GameObject* eye = GameObject::Create("Camera");
        eye->transform()->SetPosition({0, 0, -3});
        auto* camera = eye->AddComponent<Camera>();
        camera->SetClearFlags(CameraClearFlags::SolidColor);
        camera->SetTargetTexture(target);
        return camera;
    }

    std::unique_ptr<SdlBackend> _backend;
    std::string _noWindow;
};

// A burst's worth of particles dying off and a new burst: every count up to
// the largest is built from the storage the largest left.
TEST_F(RenderAllocationTest, ParticleBillboardsAllocateNothingOnceWarm) {
    auto* camera = GameObject::Create("Camera")->AddComponent<Camera>();
    auto* particles = GameObject::Create("Particles")->AddComponent<ParticleSystem>();
    auto mesh = Mesh::Create("Billboards");
    mesh->MarkDynamic();
    particles->Emit(40);
    particles->BuildBillboards(*camera, *mesh);
    particles->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
    ASSERT_EQ(particles->particleCount(), 0);
    particles->BuildBillboards(*camera, *mesh);

    TestAlloc::CountAllocations count;
    for (int burst : {40, 12, 1, 40}) {
        particles->Emit(burst);
        particles->BuildBillboards(*camera, *mesh);
        ASSERT_EQ(mesh->vertexCount(), particles->particleCount() * 4);
        particles->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
        particles->BuildBillboards(*camera, *mesh);
    }
    EXPECT_EQ(count.count(), 0);
}

// A dynamic mesh rewritten every frame with fewer or as many vertices as
// before uploads from storage it keeps (with a GL context; skipped without).
// Mesa allocates inside some of its calls: those are not the mesh's.
TEST_F(RenderAllocationTest, StreamedMeshUploadsAllocateNothingOnceWarm) {
#ifdef ALLOCATOR_REPLACEMENT_ASAN
    GTEST_SKIP() << "the sanitizer's allocator does not say who allocates, so the driver's cannot be told apart";
#endif
    if (!OpenOffscreenWindow()) GTEST_SKIP() << "no off-screen GL context: " << _noWindow;
    auto mesh = Mesh::Create("Streamed");
    mesh->MarkDynamic();
    std::vector<Vector3> vertices;
    std::vector<int> triangles;
    auto rebuild = [&](int quads) {
        vertices.clear();
        triangles.clear();
        for (int i = 0; i < quads; ++i) {
            const float x = static_cast<float>(i);
            const int base = static_cast<int>(vertices.size());
            vertices.insert(vertices.end(), {{x, 0, 0}, {x, 1, 0}, {x + 1, 1, 0}, {x + 1, 0, 0}});
            triangles.insert(triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        }
        mesh->Clear(true);
        mesh->SetVertices(std::span<const Vector3>(vertices));
        mesh->SetTriangles(std::span<const int>(triangles));
        return mesh->BindForDraw();
    };
    vertices.reserve(64 * 4);
    triangles.reserve(64 * 6);
    ASSERT_TRUE(rebuild(32));  // a model's single upload keeps no copy
    ASSERT_TRUE(rebuild(64));  // the second one keeps its copy, at the largest size yet
    ASSERT_TRUE(rebuild(10));  // into the buffer it has (GL's entry points are looked up on first use)

    TestAlloc::CountAllocations count(TestAlloc::Counted::ExceptDriver);
    for (int quads : {64, 10, 63, 1}) ASSERT_TRUE(rebuild(quads));
    EXPECT_EQ(count.count(), 0);
}

// An effect taken from a pool that grew plays for the first time: its
// billboards go into a mesh the renderer keeps for the systems it draws, so
// the frame that first shows it allocates nothing of its own.
TEST_F(RenderAllocationTest, AParticleSystemShownForTheFirstTimeDrawsIntoAKeptMesh) {
#ifdef ALLOCATOR_REPLACEMENT_ASAN
    GTEST_SKIP() << "the sanitizer's allocator does not say who allocates, so the driver's cannot be told apart";
#endif
    if (!OpenOffscreenWindow()) GTEST_SKIP() << "no off-screen GL context: " << _noWindow;
    auto target = RenderTexture::Create(32, 32);
    Camera* camera = CameraOnto(target);
    auto burst = [](const char* name) {
        auto* p = GameObject::Create(name)->AddComponent<ParticleSystem>();
        p->Emit(40);
        return p;
    };
    ParticleSystem* first = burst("First");
    burst("Second");
    Renderer::RenderCamera(*camera);
    int calls = Renderer::drawCallCount();
    Renderer::RenderCamera(*camera);
    const int warmCalls = Renderer::drawCallCount() - calls;

    ParticleSystem* third = burst("Third");
    first->gameObject()->SetActive(false);
    calls = Renderer::drawCallCount();
    TestAlloc::CountAllocations count(TestAlloc::Counted::ExceptDriver);
    Renderer::RenderCamera(*camera);
    EXPECT_EQ(count.count(), 0);
    EXPECT_EQ(Renderer::drawCallCount() - calls, warmCalls) << "the second and the third are drawn";
    EXPECT_EQ(third->particleCount(), 40);
}

// Software GL builds its code for a shader and state at the first draw that
// uses them, thousands of allocations (LLVM) in that frame; after
// Renderer::WarmUp the first frame to show a hidden object builds nothing.
TEST_F(RenderAllocationTest, AfterTheWarmUpTheFirstFrameShowingAHiddenObjectBuildsNothing) {
    if (!OpenOffscreenWindow()) GTEST_SKIP() << "no off-screen GL context: " << _noWindow;
    auto target = RenderTexture::Create(32, 32);
    Camera* camera = CameraOnto(target);
    // Each object's shader is its own program, never drawn before in this process.
    auto hidden = [](const char* name, const char* tint) {
        auto shader = Shader::FromCombinedSource(name, std::string(R"(
#pragma blend additive
uniform mat4 _ObjectToWorld;
uniform mat4 _ViewProjection;
#ifdef VERTEX
in vec3 a_Position;
void main() { gl_Position = _ViewProjection * _ObjectToWorld * vec4(a_Position, 1.0); }
#endif
#ifdef FRAGMENT
out vec4 fragColor;
void main() { fragColor = )") + tint + R"(; }
#endif
)");
        GameObject* o = GameObject::Create(name);
        o->AddComponent<MeshFilter>()->SetSharedMesh(Mesh::CreateCube());
        o->AddComponent<MeshRenderer>()->SetSharedMaterial(Material::Create(shader));
        o->SetActive(false);
        return o;
    };
    GameObject* cold = hidden("Test/Cold", "vec4(0.9, 0.2, 0.1, 1.0)");
    GameObject* warm = hidden("Test/Warm", "vec4(0.1, 0.3, 0.8, 1.0)");
    Renderer::RenderCamera(*camera);  // the camera's own first drawing
    Renderer::RenderCamera(*camera);

    long coldCount = 0, warmCount = 0;
    cold->SetActive(true);
    {
        TestAlloc::CountAllocations count;
        Renderer::RenderCamera(*camera);
        coldCount = count.count();
    }
    cold->SetActive(false);
    Renderer::WarmUp();
    warm->SetActive(true);
    {
        TestAlloc::CountAllocations count;
        Renderer::RenderCamera(*camera);
        warmCount = count.count();
    }
    EXPECT_GT(coldCount, 100) << "a first drawing builds code";
    EXPECT_LT(warmCount * 10, coldCount) << "cold " << coldCount << ", warm " << warmCount;
    EXPECT_NE(target->ReadPixel(16, 16), target->ReadPixel(0, 0)) << "the warmed object is drawn";
}

}  // namespace
