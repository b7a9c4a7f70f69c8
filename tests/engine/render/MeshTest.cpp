/*
 * Checks mesh data and its loading without drawing anything. Vertices have to be set before
 * triangles, since indices are tested against the vertex count and a bad list throws without
 * changing the mesh. The later tests read meshes, textures, materials and sprites from text and
 * from files in a temporary folder, where loaders must be registered and the folder mounted before
 * the first load. The last one shows that a mesh shared by two filters is copied when one of them
 * edits it.
 */
#include <gtest/gtest.h>

#include <span>
#include <stdexcept>
#include <vector>

#include "engine/render/Mesh.h"

using namespace Engine;

namespace {

// Compares each component with a small margin, because normals go through a square root and rarely
// come out exact.
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(MeshTest, BoundsCoverTheVertices) {
    auto m = Mesh::Create();
    m->SetVertices({{-1, 2, 0}, {3, -4, 1}, {0, 0, 5}});
    // No RecalculateBounds is needed for the first fill: the bounds are right once vertices and
    // triangles are both in.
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
    // The front side follows from the index order: (v1 - v0) x (v2 - v0) = (0, 1, 0) x (1, 1, 0) =
    // (0, 0, -1), which points at the camera.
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
    // The first face has the normal (0, 0, -1) and the second (-1, 0, 0). Vertices 2 and 3 belong
    // to one face each and keep its normal.
    m->SetTriangles({0, 1, 2, 0, 3, 1});
    m->RecalculateNormals();
    ExpectNear(m->normals()[2], {0, 0, -1});
    ExpectNear(m->normals()[3], {-1, 0, 0});
    // Vertex 0 lies on both faces, so it gets the normalised sum, about (-0.71, 0, -0.71). The two
    // triangles have equal areas, so weighting by area would not change this.
    ExpectNear(m->normals()[0], Vector3(-1, 0, -1).normalized());
}

TEST(MeshTest, InvalidIndicesAndChannelsAreRejected) {
    auto m = Mesh::Create("m");
    m->SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    // The rejected inputs are a count that is not a multiple of three, an index one past the last
    // of three vertices, a negative index, and one colour for three vertices.
    EXPECT_THROW(m->SetTriangles({0, 1}), std::invalid_argument);
    EXPECT_THROW(m->SetTriangles({0, 1, 3}), std::invalid_argument);
    EXPECT_THROW(m->SetTriangles({0, -1, 2}), std::invalid_argument);
    EXPECT_THROW(m->SetColors({Color::red()}), std::invalid_argument);
    m->SetTriangles({0, 1, 2});
    // Fewer vertices than the triangles use would leave dangling indices.
    EXPECT_THROW(m->SetVertices({{0, 0, 0}}), std::invalid_argument);
    // The refused call left the old vertices in place.
    EXPECT_EQ(m->vertexCount(), 3);
}

TEST(MeshTest, SubMeshesKeepTheirOwnIndices) {
    auto m = Mesh::Create();
    m->SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}});
    m->SetTriangles({0, 1, 2}, 0);
    // Filling sub-mesh 1 raises the count to 2 by itself.
    m->SetTriangles({0, 2, 3}, 1);
    EXPECT_EQ(m->subMeshCount(), 2);
    EXPECT_EQ(m->GetIndices(1), (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(m->triangles(), (std::vector<int>{0, 1, 2, 0, 2, 3}));
    int first = 0, count = 0;
    // The range is a position in the joined list from triangles(): sub-mesh 0 takes the first 3
    // indices, so sub-mesh 1 starts at 3.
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
    // The version has to rise on every change, clearing included, so that whoever remembers an
    // older number can tell that the data is different.
    EXPECT_GT(m->version(), before);
    EXPECT_TRUE(m->triangles().empty());
    m->SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
    // The mesh remembers that it had colours, so the refill with four vertices brings back a
    // colour list of matching length, filled with white.
    ASSERT_EQ(m->colors().size(), 4u);
    EXPECT_EQ(m->colors()[3], Color::white());
    EXPECT_TRUE(m->uv().empty());  // never had uvs

    // Passing false drops the memory of which channels were in use, so no colours come back.
    m->Clear(false);
    m->SetVertices({{0, 0, 0}});
    EXPECT_TRUE(m->colors().empty());
}

TEST(MeshTest, CopyingSettersCheckLikeTheOthersAndReuseTheStorage) {
    auto m = Mesh::Create("m");
    const std::vector<Vector3> three{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    m->SetVertices(std::span<const Vector3>(three));
    // The temporary vector dies at the end of this statement, so the setter has to copy the
    // indices and must not keep the span.
    m->SetTriangles(std::span<const int>(std::vector<int>{0, 1, 2}));
    EXPECT_EQ(m->GetIndices(0), (std::vector<int>{0, 1, 2}));
    const std::vector<int> bad[] = {{0, 1}, {0, 1, 3}, {0, -1, 2}};
    for (const auto& indices : bad)
        EXPECT_THROW(m->SetTriangles(std::span<const int>(indices)), std::invalid_argument);
    // Lines take their indices in pairs, so a single one is refused.
    EXPECT_THROW(m->SetIndices(std::span<const int>(bad[0].data(), 1), MeshTopology::Lines), std::invalid_argument);
    const std::vector<Vector3> one{{0, 0, 0}};
    EXPECT_THROW(m->SetVertices(std::span<const Vector3>(one)), std::invalid_argument);
    EXPECT_EQ(m->GetIndices(0), (std::vector<int>{0, 1, 2})) << "a rejected list leaves the old one";

    // A mesh rebuilt every frame: cleared and filled again in place.
    const Vector3* vertexStorage = m->vertices().data();
    const int* indexStorage = m->GetIndices(0).data();
    m->Clear(true);
    const std::vector<Vector3> moved{{0, 0, 0}, {0, 2, 0}, {2, 0, 0}};
    m->SetVertices(std::span<const Vector3>(moved));
    m->SetTriangles(std::span<const int>(std::vector<int>{0, 1, 2}), 0, false);
    m->RecalculateNormals();
    EXPECT_EQ(m->vertices().data(), vertexStorage);
    EXPECT_EQ(m->GetIndices(0).data(), indexStorage);
    EXPECT_EQ(m->vertices()[1], (Vector3{0, 2, 0}));
    ExpectNear(m->normals()[0], m->normals()[2]);
    EXPECT_NEAR(m->normals()[0].magnitude(), 1.0f, 1e-5f);
}

}  // namespace

#include <stb/stb_image_write.h>

#include <unistd.h>

#include <filesystem>

#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/Shader.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"

namespace {

TEST(RenderAssetsTest, ObjFacesKeepFacingTheirSideAfterTheAxisChange) {
    // A square facing +z in the file (counter-clockwise seen from +z), split
    // by usemtl into two sub-meshes, normals left to be computed.
    const char* obj = "# square\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
                      "usemtl a\nf 1/1 2/2 3/3\nusemtl b\nf -4/-4 -2/-2 -1/-1\n";
    // OBJ indices count from 1, and negative ones count back from the latest vertex: with four
    // vertices -4, -2 and -1 mean 1, 3 and 4. The six face corners therefore use only four
    // distinct pairs of position and uv.
    auto m = RenderAssets::ParseObj(obj, "square");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->subMeshCount(), 2);
    EXPECT_EQ(m->vertexCount(), 4);  // shared corners are shared vertices
    // Mirroring x alone would turn the faces around. The parser must also reverse the corner
    // order, or these normals would be (0, 0, -1).
    for (const Vector3& n : m->normals()) ExpectNear(n, {0, 0, 1});
    ExpectNear(m->bounds().min(), {-1, 0, 0});  // x mirrored
    ASSERT_EQ(m->uv().size(), 4u);

    LogCapture log;
    // The face names vertices 2 and 3, but only one exists. The parser returns null and logs the
    // mesh's name instead of throwing.
    EXPECT_EQ(RenderAssets::ParseObj("v 0 0 0\nf 1 2 3\n", "bad"), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "bad"));
    // Vertices without a single face do not make a mesh either.
    EXPECT_EQ(RenderAssets::ParseObj("v 0 0 0\n", "empty"), nullptr);
}

TEST(RenderAssetsTest, TexturesAndMeshesLoadThroughTheResourceStore) {
    RenderAssets::RegisterLoaders();
    auto dir = std::filesystem::temp_directory_path() / ("vornik_render_assets_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "Textures");
    const unsigned char px[2 * 2 * 4] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    // The last argument is the length of a row in bytes: 2 pixels of 4 bytes. The first row is red
    // and green, the second blue and white.
    ASSERT_TRUE(stbi_write_png((dir / "Textures/Check.png").string().c_str(), 2, 2, 4, px, 8));
    {
        FILE* f = std::fopen((dir / "Tri.obj").string().c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", f);
        std::fclose(f);
    }
    // A failed ASSERT returns from the lambda only, not from the test, and that is why the lambda
    // must return nothing.
    auto write = [&](const char* name, const char* text) {
        FILE* f = std::fopen((dir / name).string().c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs(text, f);
        std::fclose(f);
    };
    // Short lists are filled up: the three numbers of _Tint get an alpha of 1, and the two of
    // _MainTex_ST are followed by zeros. A colour may also be written as a hex string.
    write("Red.mat", R"({"shader": "Shaders/Lit", "renderQueue": 2100, "floats": {"_Glossiness": 8},
        "colors": {"_Color": "#FF0000", "_Tint": [0, 0.5, 1]}, "vectors": {"_MainTex_ST": [2, 2]},
        "textures": {"_MainTex": "Textures/Check"}})");
    write("Cell.sprite", R"({"texture": "Textures/Check", "rect": [1, 0, 1, 2], "border": [0, 0, 0, 1]})");
    ASSERT_TRUE(Resources::Mount(dir.string()));
    auto t = Resources::Load<Texture2D>("Textures/Check");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->name(), "Check");
    // The file's top row is row 1 of the texture (row 0 is the bottom).
    EXPECT_EQ(t->GetPixel32(0, 1), Color32(255, 0, 0, 255));
    // Blue is the first pixel of the file's second row, so it ends up at the bottom left.
    EXPECT_EQ(t->GetPixel32(0, 0), Color32(0, 0, 255, 255));
    EXPECT_NE(Resources::Load<Texture>("Textures/Check"), nullptr);
    auto mesh = Resources::Load<Mesh>("Tri");
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->triangles().size(), 3u);
    auto mat = Resources::Load<Material>("Red");
    ASSERT_NE(mat, nullptr);
    EXPECT_EQ(mat->shader(), Shader::Find("Shaders/Lit"));
    EXPECT_EQ(mat->renderQueue(), 2100);
    EXPECT_EQ(mat->color(), Color::red());
    EXPECT_EQ(mat->GetColor("_Tint"), Color(0, 0.5f, 1, 1));
    EXPECT_FLOAT_EQ(mat->GetFloat("_Glossiness"), 8.0f);
    EXPECT_EQ(mat->GetVector("_MainTex_ST"), Vector4(2, 2, 0, 0));
    // The same object comes back from both routes, so the material uses the stored texture and not
    // a second copy.
    EXPECT_EQ(mat->mainTexture(), Resources::Load<Texture>("Textures/Check"));
    auto sprite = Resources::Load<Sprite>("Cell");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->rect(), Rect(1, 0, 1, 2));
    EXPECT_EQ(sprite->border(), Vector4(0, 0, 0, 1));
    // The rect is divided by the texture size of 2 by 2: x = 1 / 2, width = 1 / 2 and height = 2 /
    // 2.
    EXPECT_EQ(sprite->uvRect(), Rect(0.5f, 0, 0.5f, 1));
    ASSERT_NE(Resources::Load<Sprite>("Textures/Check"), nullptr);  // a plain image is a whole-texture sprite
    // The folder is unmounted before it is deleted, so the global store does not keep pointing at
    // files that are gone.
    Resources::Unmount(dir.string());
    std::filesystem::remove_all(dir);
}

}  // namespace

#include "engine/core/World.h"
#include "engine/render/MeshFilter.h"

namespace {

TEST(MeshFilterTest, EditingTheMeshLeavesOtherUsersOfTheSharedOneAlone) {
    auto shared = Mesh::CreateQuad();
    auto* a = GameObject::Create("a")->AddComponent<MeshFilter>();
    auto* b = GameObject::Create("b")->AddComponent<MeshFilter>();
    a->SetSharedMesh(shared);
    b->SetSharedMesh(shared);
    // The first call to mesh() replaces this filter's shared mesh with a copy of its own, and the
    // colours go into that. A quad has four vertices, hence four colours.
    a->mesh()->SetColors(std::vector<Color>(4, Color::red()));
    EXPECT_EQ(a->mesh(), a->sharedMesh());  // copied once, then kept
    EXPECT_NE(a->sharedMesh(), shared);
    EXPECT_EQ(a->mesh()->vertexCount(), 4);
    EXPECT_TRUE(shared->colors().empty());
    EXPECT_EQ(b->sharedMesh(), shared);
    World::Reset();
}

}  // namespace
