#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/render/Mesh.h"

using namespace Engine;

namespace {

void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(MeshTest, BoundsCoverTheVertices) {
    auto m = Mesh::Create();
    m->SetVertices({{-1, 2, 0}, {3, -4, 1}, {0, 0, 5}});
    m->SetTriangles({0, 1, 2});
    ExpectNear(m->bounds().min(), {-1, -4, 0});
    ExpectNear(m->bounds().max(), {3, 2, 5});
    // New vertices leave the old bounds until they are recalculated.
    m->SetVertices({{10, 10, 10}, {11, 10, 10}, {10, 12, 10}});
    ExpectNear(m->bounds().max(), {3, 2, 5});
    m->RecalculateBounds();
    ExpectNear(m->bounds().min(), {10, 10, 10});
    ExpectNear(m->bounds().max(), {11, 12, 10});
}

TEST(MeshTest, NormalsPointOutOfClockwiseFronts) {
    // A quad in the xy plane, clockwise when seen from -z (the default camera side).
    auto quad = Mesh::Create();
    quad->SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}});
    quad->SetTriangles({0, 1, 2, 0, 2, 3});
    quad->RecalculateNormals();
    for (const Vector3& n : quad->normals()) ExpectNear(n, {0, 0, -1});

    // The cube's faces are wound the same way: recomputed normals match its own.
    auto cube = Mesh::CreateCube();
    std::vector<Vector3> given = cube->normals();
    cube->RecalculateNormals();
    for (std::size_t i = 0; i < given.size(); ++i) ExpectNear(cube->normals()[i], given[i]);
    // ... and they point away from the centre.
    for (int i = 0; i < cube->vertexCount(); ++i)
        EXPECT_GT(Vector3::Dot(cube->normals()[i], cube->vertices()[i]), 0.0f);
}

TEST(MeshTest, SharedVerticesGetSmoothedNormals) {
    // Two faces meeting at a right angle along the shared edge 0-1.
    auto m = Mesh::Create();
    m->SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 1, 1}});
    m->SetTriangles({0, 1, 2, 0, 3, 1});
    m->RecalculateNormals();
    ExpectNear(m->normals()[2], {0, 0, -1});
    ExpectNear(m->normals()[3], {-1, 0, 0});
    ExpectNear(m->normals()[0], Vector3(-1, 0, -1).normalized());
}

TEST(MeshTest, InvalidIndicesAndChannelsAreRejected) {
    auto m = Mesh::Create("m");
    m->SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    EXPECT_THROW(m->SetTriangles({0, 1}), std::invalid_argument);
    EXPECT_THROW(m->SetTriangles({0, 1, 3}), std::invalid_argument);
    EXPECT_THROW(m->SetTriangles({0, -1, 2}), std::invalid_argument);
    EXPECT_THROW(m->SetColors({Color::red()}), std::invalid_argument);
    m->SetTriangles({0, 1, 2});
    // Fewer vertices than the triangles use would leave dangling indices.
    EXPECT_THROW(m->SetVertices({{0, 0, 0}}), std::invalid_argument);
    EXPECT_EQ(m->vertexCount(), 3);
}

TEST(MeshTest, SubMeshesKeepTheirOwnIndices) {
    auto m = Mesh::Create();
    m->SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}});
    m->SetTriangles({0, 1, 2}, 0);
    m->SetTriangles({0, 2, 3}, 1);
    EXPECT_EQ(m->subMeshCount(), 2);
    EXPECT_EQ(m->GetIndices(1), (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(m->triangles(), (std::vector<int>{0, 1, 2, 0, 2, 3}));
    int first = 0, count = 0;
    m->SubMeshRange(1, first, count);
    EXPECT_EQ(first, 3);
    EXPECT_EQ(count, 3);
    m->SetSubMeshCount(1);
    EXPECT_EQ(m->triangles(), (std::vector<int>{0, 1, 2}));
}

TEST(MeshTest, ClearKeepsTheVertexLayoutForTheNextFill) {
    auto m = Mesh::Create();
    m->SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    m->SetColors({Color::red(), Color::green(), Color::blue()});
    m->SetTriangles({0, 1, 2});
    const auto before = m->version();
    m->Clear();
    EXPECT_GT(m->version(), before);
    EXPECT_TRUE(m->triangles().empty());
    m->SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
    ASSERT_EQ(m->colors().size(), 4u);
    EXPECT_EQ(m->colors()[3], Color::white());
    EXPECT_TRUE(m->uv().empty());  // never had uvs

    m->Clear(false);
    m->SetVertices({{0, 0, 0}});
    EXPECT_TRUE(m->colors().empty());
}

}  // namespace
