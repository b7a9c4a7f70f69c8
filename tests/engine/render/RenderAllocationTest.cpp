// What the frame's drawing rebuilds every frame (particle billboards, meshes
// streamed to the GPU) must not touch the heap once it has reached its size:
// a steady frame allocates nothing of its own.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "CountingAllocator.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/SdlBackend.h"
#include "engine/render/Camera.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/Mesh.h"
#include "engine/render/ParticleSystem.h"

using namespace Engine;

namespace {

class RenderAllocationTest : public ::testing::Test {
protected:
    void TearDown() override { World::Reset(); }
};

// A burst's worth of particles dying off and a new burst: every count up to
// the largest is built from the storage the largest left.
TEST_F(RenderAllocationTest, ParticleBillboardsAllocateNothingOnceWarm) {
    auto* camera = GameObject::Create("Camera")->AddComponent<Camera>();
    auto* particles = GameObject::Create("Particles")->AddComponent<ParticleSystem>();
    particles->Emit(40);
    particles->BuildBillboards(*camera);
    particles->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
    ASSERT_EQ(particles->particleCount(), 0);
    particles->BuildBillboards(*camera);

    TestAlloc::CountAllocations count;
    for (int burst : {40, 12, 1, 40}) {
        particles->Emit(burst);
        const auto& mesh = particles->BuildBillboards(*camera);
        ASSERT_EQ(mesh->vertexCount(), particles->particleCount() * 4);
        particles->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
        particles->BuildBillboards(*camera);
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
    std::unique_ptr<SdlBackend> backend;
    try {
        SdlBackendOptions o;
        o.offscreen = true;
        o.width = 64;
        o.height = 64;
        backend = std::make_unique<SdlBackend>(o);
    } catch (const std::exception& e) {
        GTEST_SKIP() << "no off-screen GL context: " << e.what();
    }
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

}  // namespace
