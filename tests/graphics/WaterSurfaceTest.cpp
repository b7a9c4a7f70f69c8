// Water surface: grid building, wave steps, disturbances by world point and
// the mesh's lifetime.
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <vector>

#include "EngineFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/math/Quaternion.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "graphics/WaterSurface.h"

using namespace Engine;
using Quillmoor::Rendering::WaterSurface;

namespace {

// A 5 x 5 grid over [-2, 2] x [-2, 2], built by hand so that each test sets
// the heights between Setup and the first step.
class WaterSurfaceTest : public TestSupport::EngineFixture {
protected:
    // The object is inactive, so Setup is called by hand, after the sizes it builds the grid from.
    // A side size of 2 reaches from -2 to 2, which puts five nodes 1 unit apart. A wither of 1
    // leaves waves undamped. Some tests call this again to get a fresh surface; it only points
    // water at a new object and leaves the old one in the world.
    void SetUp() override {
        auto* object = GameObject::Create("Water", {.active = false});
        water = object->AddComponent<WaterSurface>();
        water->SetDivideCount({5, 5});
        water->SetSideSizeX(2.0f);
        water->SetSideSizeZ(2.0f);
        water->SetWither(1.0f);
        water->Setup();
    }

    // Nodes lie row by row, with the three states of one node side by side. Row 2, column 2 is
    // node 12, so its previous state is entry 12 * 3 + 2 = 38.
    float Height(int row, int col, int state) const {
        return water->nodes()[static_cast<std::size_t>(row * 5 + col) * 3 + static_cast<std::size_t>(state)].y;
    }
    // Starts at entry 2 and skips three at a time, so position i in the result is node i's
    // previous height.
    std::vector<float> PreviousHeights() const {
        std::vector<float> heights;
        for (std::size_t i = 2; i < water->nodes().size(); i += 3) heights.push_back(water->nodes()[i].y);
        return heights;
    }

    // Offsets of the states within a node's three entries. Disturbances are written to the
    // previous state, and results of a step are read from the current one.
    static constexpr int kCurrent = 1, kPrevious = 2;
    WaterSurface* water = nullptr;
};

TEST_F(WaterSurfaceTest, SetupBuildsTheGrid) {
    const auto& nodes = water->nodes();
    ASSERT_EQ(nodes.size(), 75u);
    // Columns run from +x to -x, rows from +z to -z; all three states at rest.
    for (int state = 0; state < 3; ++state) {
        EXPECT_EQ(nodes[0 * 3 + static_cast<std::size_t>(state)], Vector3(2, 0, 2));
        EXPECT_EQ(nodes[24 * 3 + static_cast<std::size_t>(state)], Vector3(-2, 0, -2));
    }
    EXPECT_EQ(nodes[7 * 3 + 1], Vector3(0, 0, 1));  // row 1, column 2

    const auto& mesh = water->mesh();
    ASSERT_TRUE(mesh);
    EXPECT_TRUE(mesh->isDynamic());
    EXPECT_EQ(mesh->vertexCount(), 25);
    const std::vector<int>& indices = mesh->GetIndices(0);
    // 4 x 4 cells with two triangles each make 32 triangles, or 96 indices. The first cell uses
    // nodes 0, 1, 5 and 6, and the last triangle closes the cell at node 24.
    ASSERT_EQ(indices.size(), static_cast<std::size_t>((2 * 5 - 2) * (5 - 1) * 3));
    EXPECT_EQ(std::vector<int>(indices.begin(), indices.begin() + 6), (std::vector<int>{1, 0, 5, 6, 1, 5}));
    EXPECT_EQ(std::vector<int>(indices.end() - 3, indices.end()), (std::vector<int>{24, 19, 23}));
    for (const Color& c : mesh->colors()) EXPECT_EQ(c, Color::white());

    // Every node gets its own texture coordinate across the whole unit square.
    ASSERT_EQ(mesh->uv().size(), 25u);
    EXPECT_EQ(mesh->uv()[0], Vector2(0, 0));
    // Node 7 is row 1, column 2: u = 2 / 4 and v = 1 / 4. Dividing by the cell count, not the node
    // count, is what brings node 24 to exactly (1, 1).
    EXPECT_EQ(mesh->uv()[7], Vector2(0.5f, 0.25f));
    EXPECT_EQ(mesh->uv()[24], Vector2(1, 1));

    auto* filter = water->gameObject()->GetComponent<MeshFilter>();
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->sharedMesh(), mesh);
    EXPECT_NE(water->gameObject()->GetComponent<MeshRenderer>(), nullptr);
}

TEST_F(WaterSurfaceTest, FlatWaterStaysFlat) {
    for (int i = 0; i < 5; ++i) water->Step();
    for (const Vector3& n : water->nodes()) EXPECT_EQ(n.y, 0.0f);
    for (const Vector3& v : water->mesh()->vertices()) EXPECT_EQ(v.y, 0.0f);
}

// The expected heights fit a step of wither * (sum of the four neighbours / 2 - previous height).
// With wither 0.5 the centre goes from previous h to -0.5h, and each neighbour then gets 0.5 *
// (-0.5h / 2) = -h / 8.
TEST_F(WaterSurfaceTest, ImpulseSpreadsToTheNeighbours) {
    struct Case { float wither, centreAfterOne, neighbourAfterTwo; };
    const float h = 0.4f;
    for (const Case& c : std::vector<Case>{{1.0f, -h, -h / 2}, {0.5f, -h / 2, -h / 8}}) {
        SCOPED_TRACE(c.wither);
        // Has to come before SetWither, since it sets wither back to 1, and it clears the waves of
        // the case before.
        SetUp();
        water->SetWither(c.wither);
        water->SetY(0.0f, 0.8f, h);  // previous state of row 2, column 2
        ASSERT_EQ(Height(2, 2, kPrevious), h);

        water->Step();
        EXPECT_FLOAT_EQ(Height(2, 2, kCurrent), c.centreAfterOne);
        EXPECT_EQ(Height(1, 2, kCurrent), 0.0f);
        // The mesh shows the state from before the step.
        for (const Vector3& v : water->mesh()->vertices()) EXPECT_EQ(v.y, 0.0f);

        water->Step();
        // The centre's previous height is now the flat one from before the first step and its
        // neighbours were still 0, so it returns to 0.
        EXPECT_FLOAT_EQ(Height(2, 2, kCurrent), 0.0f);
        for (auto [row, col] : {std::pair{1, 2}, {3, 2}, {2, 1}, {2, 3}})
            EXPECT_FLOAT_EQ(Height(row, col, kCurrent), c.neighbourAfterTwo) << row << "," << col;
        // Diagonal nodes take no part in a step; the wave needs another one to reach them.
        EXPECT_EQ(Height(1, 1, kCurrent), 0.0f);
        // The mesh lags one step behind the nodes, so after two steps node 12 shows the result of
        // the first.
        EXPECT_FLOAT_EQ(water->mesh()->vertices()[12].y, c.centreAfterOne);
        EXPECT_EQ(water->mesh()->vertices()[12].x, 0.0f);
        EXPECT_EQ(water->mesh()->vertices()[12].z, 0.0f);
    }
}

TEST_F(WaterSurfaceTest, BordersActAsStillWater) {
    // SetY divides the width of 4 into five cells of 0.8: (1.5 + 2) / 0.8 = 4.375 gives column 4.
    // At x = 2 it would be column 5, outside the row.
    water->SetY(1.5f, 2.0f, 1.0f);  // corner: row 0, column 4
    ASSERT_EQ(Height(0, 4, kPrevious), 1.0f);
    water->Step();
    water->Step();
    // Only the two neighbours inside the grid take up the wave.
    EXPECT_FLOAT_EQ(Height(0, 3, kCurrent), -0.5f);
    EXPECT_FLOAT_EQ(Height(1, 4, kCurrent), -0.5f);
}

TEST_F(WaterSurfaceTest, SetYByWorldPoint) {
    struct Case { const char* name; float x, z; int node; const char* log; };
    // The log gives column, then row, and the node is row * 5 + column. "5,2" is 2 * 5 + 5 = 15,
    // which is row 3, column 0. "2,5" gives 27 and "-2,0" gives -2; both lie outside the 25 nodes,
    // so nothing is written, yet the line is still logged.
    const std::vector<Case> cases{
        {"inner node", 0.0f, 0.8f, 12, "2,2"},
        {"one past the last column wraps to the next row", 2.0f, 0.8f, 15, "5,2"},
        {"below the last row", 0.0f, -2.0f, -1, "2,5"},
        {"before the first node", -3.0f, 2.0f, -1, "-2,0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        LogCapture log;
        const std::vector<float> before = PreviousHeights();
        water->SetY(c.x, c.z, 0.3f);
        EXPECT_TRUE(log.Contains(LogLevel::Info, c.log));
        std::vector<float> expected = before;
        if (c.node >= 0) expected[static_cast<std::size_t>(c.node)] = 0.3f;
        // Comparing all 25 heights also shows that no other node was touched.
        EXPECT_EQ(PreviousHeights(), expected);
    }
}

TEST_F(WaterSurfaceTest, SetYIgnoresTheObjectsPositionButFollowsItsRotation) {
    water->transform()->SetLocalPosition({100, 0, 100});
    water->SetY(0.0f, 0.8f, 0.3f);
    EXPECT_EQ(Height(2, 2, kPrevious), 0.3f);

    SetUp();
    // Half a turn about the y axis takes z = -0.8 to 0.8, so the point lands on the same node as
    // in the unrotated case.
    water->transform()->SetLocalRotation(Quaternion::AngleAxis(180.0f, Vector3::up()));
    water->SetY(0.0f, -0.8f, 0.3f);
    EXPECT_EQ(Height(2, 2, kPrevious), 0.3f);
}

TEST_F(WaterSurfaceTest, GridTooSmallBuildsNothing) {
    // One node along either side leaves no cell to draw, so each direction is tried on its own.
    for (Quillmoor::Math::Vector2Int size : {Quillmoor::Math::Vector2Int{1, 4}, {4, 1}}) {
        auto* object = GameObject::Create("Thin", {.active = false});
        auto* thin = object->AddComponent<WaterSurface>();
        thin->SetDivideCount(size);
        LogCapture log;
        thin->Setup();
        // Stepping without a grid must do no harm and add no second error to the one from Setup.
        thin->Step();
        EXPECT_EQ(log.Count(LogLevel::Error), 1);
        EXPECT_FALSE(thin->mesh());
        EXPECT_TRUE(thin->nodes().empty());
    }
}

// Runs without the fixture, so it has to reset the input and the world itself at the end. Setup is
// not called here: the active object must build its grid during the first world step, which is why
// its size and material are set before it.
TEST(WaterSurfaceFrames, RunsInTheFrameLoopAndReleasesItsMesh) {
    auto material = Material::Create(nullptr);
    auto* object = GameObject::Create("Water");
    auto* water = object->AddComponent<WaterSurface>();
    water->SetDivideCount({4, 3});
    water->SetMaterial(material);
    World::Get().Step(1.0f / 60);

    auto* filter = object->GetComponent<MeshFilter>();
    ASSERT_NE(filter, nullptr);
    ASSERT_TRUE(filter->sharedMesh());
    EXPECT_EQ(object->GetComponent<MeshRenderer>()->sharedMaterial(), material);

    // Holding left Shift drops one random disturbance per frame.
    Input::QueueKey(KeyCode::LeftShift, true);
    World::Get().Step(1.0f / 60);
    int disturbed = 0;
    // A wave step replaces the previous heights, so 0.01 is found here only if the disturbance is
    // dropped after the frame's step. The value is stored as given, which makes the exact
    // comparison sound.
    for (std::size_t i = 2; i < water->nodes().size(); i += 3) disturbed += water->nodes()[i].y == 0.01f;
    EXPECT_EQ(disturbed, 1);
    Input::QueueKey(KeyCode::LeftShift, false);

    // A weak pointer, so the test does not itself keep the mesh alive. Destruction takes effect by
    // the next world step; after it, water and filter must not be used.
    std::weak_ptr<Mesh> mesh = water->mesh();
    Object::Destroy(object);
    World::Get().Step(1.0f / 60);
    EXPECT_TRUE(mesh.expired());
    Input::Reset();
    World::Reset();
}

}  // namespace
