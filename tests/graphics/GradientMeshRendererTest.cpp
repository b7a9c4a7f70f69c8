// Gradient mesh: key lists, blends, the generated grid and when the
// component makes it again.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "EngineFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "graphics/Gradient.h"
#include "graphics/GradientMeshRenderer.h"

using namespace Engine;
using Quillmoor::Rendering::Gradient;
using Quillmoor::Rendering::GradientColorKey;
using Quillmoor::Rendering::GradientMeshRenderer;
using Quillmoor::Rendering::GradientMode;
using Mode = GradientMeshRenderer::BlendMode;

namespace {

// Builds up from static calls to the live component: key lists, gradient evaluation and colour
// blends come first, then whole meshes, and last a GradientMeshRenderer on an object that is
// stepped through frames. The two gradients are turned into key lists, the lists span a grid of
// vertices, and the blend of a column colour and a row colour paints each vertex. Because the grid
// size is a product of the list lengths, the vertex counts checked further down follow from the
// lists checked at the start.
const Color kRed{1, 0, 0, 1}, kBlue{0, 0, 1, 1}, kBlack{0, 0, 0, 1}, kWhite{1, 1, 1, 1}, kGreen{0, 1, 0, 1};

// The single alpha key keeps the evaluated colours opaque, which is why the expected colours carry
// alpha 1. The mode is set after the keys and does not alter them.
Gradient MakeGradient(std::vector<GradientColorKey> keys, GradientMode mode = GradientMode::Blend) {
    Gradient g;
    g.SetKeys(std::move(keys), {{1.0f, 0.0f}});
    g.SetMode(mode);
    return g;
}

// Alpha is compared too. The tolerance absorbs rounding from interpolation and multiplication,
// which exact comparison would report as a failure.
void ExpectColor(Color actual, Color expected) {
    EXPECT_NEAR(actual.r, expected.r, 1e-5f);
    EXPECT_NEAR(actual.g, expected.g, 1e-5f);
    EXPECT_NEAR(actual.b, expected.b, 1e-5f);
    EXPECT_NEAR(actual.a, expected.a, 1e-5f);
}

TEST(GradientMeshRenderer, ColorKeyLists) {
    struct Case { const char* name; Gradient gradient; std::vector<GradientColorKey> expected; };
    // In Blend mode a list that stops short of 0 or 1 is padded by repeating its nearest key. In
    // Fixed mode each key after the start also becomes a pair, its colour at the previous time and
    // again at its own. Green at 0.3 after red at 0 gives green at 0 and 0.3; blue at 1 then gives
    // blue at 0.3 and 1. Two keys at one time make a hard colour step.
    const std::vector<Case> cases{
        {"already spans 0 to 1", MakeGradient({{kBlack, 0}, {kWhite, 1}}), {{kBlack, 0}, {kWhite, 1}}},
        {"starts late", MakeGradient({{kRed, 0.25f}, {kBlue, 1}}), {{kRed, 0}, {kRed, 0.25f}, {kBlue, 1}}},
        {"ends early", MakeGradient({{kRed, 0}, {kBlue, 0.75f}}), {{kRed, 0}, {kBlue, 0.75f}, {kBlue, 1}}},
        {"one key", MakeGradient({{kGreen, 0.5f}}), {{kGreen, 0}, {kGreen, 0.5f}, {kGreen, 1}}},
        {"fixed, starts late", MakeGradient({{kRed, 0.5f}, {kBlue, 1}}, GradientMode::Fixed),
         {{kRed, 0}, {kRed, 0}, {kRed, 0.5f}, {kBlue, 0.5f}, {kBlue, 1}}},
        {"fixed, three keys", MakeGradient({{kRed, 0}, {kGreen, 0.3f}, {kBlue, 1}}, GradientMode::Fixed),
         {{kRed, 0}, {kGreen, 0}, {kGreen, 0.3f}, {kBlue, 0.3f}, {kBlue, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto keys = GradientMeshRenderer::GenerateColorKeyList(c.gradient);
        // A fatal check, since the loop below indexes both lists by the same i.
        ASSERT_EQ(keys.size(), c.expected.size());
        for (std::size_t i = 0; i < keys.size(); ++i) {
            EXPECT_FLOAT_EQ(keys[i].time, c.expected[i].time) << i;
            ExpectColor(keys[i].color, c.expected[i].color);
        }
    }
}

TEST(GradientMeshRenderer, GradientEvaluation) {
    // The keys cover only 0.2 to 0.6, so times 0 and 2 show that the end colours hold outside
    // them. Time 0.4 lies at (0.4 - 0.2) / (0.6 - 0.2) = 0.5, halfway from black to white.
    const Gradient blend = MakeGradient({{kBlack, 0.2f}, {kWhite, 0.6f}});
    ExpectColor(blend.Evaluate(0.0f), kBlack);
    ExpectColor(blend.Evaluate(0.4f), {0.5f, 0.5f, 0.5f, 1});
    ExpectColor(blend.Evaluate(2.0f), kWhite);
    Gradient fixed = blend;
    fixed.SetMode(GradientMode::Fixed);
    // Fixed mode takes the colour of the key that ends the interval: 0.4 lies after black at 0.2
    // and before white at 0.6, so it is white. A time exactly on a key still belongs to that key.
    ExpectColor(fixed.Evaluate(0.4f), kWhite);
    ExpectColor(fixed.Evaluate(0.2f), kBlack);
}

TEST(GradientMeshRenderer, Blends) {
    struct Case { Mode mode; Color a, b, expected; };
    // Add limits a channel to 1, as 0.6 + 0.6 = 1.2 shows, and gives alpha 1 even when both alphas
    // are 0. The first row alone could not tell this from a sum, as 0.5 + 0.5 is 1 as well.
    // Multiply treats alpha like the colours: 0.5 * 0.5 = 0.25.
    const std::vector<Case> cases{
        {Mode::Add, {0.6f, 0.6f, 0.6f, 0.5f}, {0.6f, 0.2f, 0, 0.5f}, {1, 0.8f, 0.6f, 1}},
        {Mode::Multiply, {0.6f, 0.6f, 0.6f, 0.5f}, {0.6f, 0.2f, 0, 0.5f}, {0.36f, 0.12f, 0, 0.25f}},
        {Mode::Add, {0.1f, 0.2f, 0.3f, 0.0f}, {0, 0, 0, 0}, {0.1f, 0.2f, 0.3f, 1}},
    };
    for (const Case& c : cases) ExpectColor(GradientMeshRenderer::Blend(c.mode, c.a, c.b), c.expected);
    EXPECT_THROW(GradientMeshRenderer::Blend(static_cast<Mode>(2), kRed, kBlue), std::logic_error);
}

TEST(GradientMeshRenderer, VerticalGradientSquare) {
    const Gradient g = MakeGradient({{kBlack, 0}, {kWhite, 1}});
    const auto mesh = GradientMeshRenderer::GenerateVerticalGradientMesh(&g);
    ASSERT_TRUE(mesh);
    // Vertices run column by column, bottom to top, so the colours alternate between black and
    // white. The square is one unit wide and centred on the origin.
    EXPECT_EQ(mesh->vertices(), (std::vector<Vector3>{{-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}}));
    ASSERT_EQ(mesh->colors().size(), 4u);
    ExpectColor(mesh->colors()[0], kBlack);
    ExpectColor(mesh->colors()[1], kWhite);
    ExpectColor(mesh->colors()[2], kBlack);
    ExpectColor(mesh->colors()[3], kWhite);
    // Both triangles share the edge from 1 to 2 and turn the same way; swapping two indices in one
    // of them would make it face backwards.
    EXPECT_EQ(mesh->GetIndices(0), (std::vector<int>{0, 1, 2, 1, 3, 2}));
    EXPECT_EQ(mesh->normals().size(), 4u);
}

TEST(GradientMeshRenderer, GridFollowsBothKeyLists) {
    const Gradient vertical = MakeGradient({{kWhite, 0}, {kRed, 0.5f}, {kWhite, 1}});
    const Gradient horizontal = MakeGradient({{kGreen, 0.5f}, {kBlue, 1}}, GradientMode::Fixed);  // five keys
    // Five columns by three rows give 15 vertices and 4 * 2 cells of two triangles. The last
    // argument is subtracted from the position: column time 0.5, row time 0.5 and depth 0 with {0,
    // 0, 2} give (0.5, 0.5, -2).
    const auto mesh = GradientMeshRenderer::GenerateMesh(Mode::Add, &vertical, &horizontal, {0, 0, 2});
    ASSERT_TRUE(mesh);
    ASSERT_EQ(mesh->vertexCount(), 15);
    EXPECT_EQ(mesh->GetIndices(0).size(), 4u * 2u * 6u);
    // Vertex i * |V| + j: column i of the horizontal keys, row j of the vertical ones.
    EXPECT_EQ(mesh->vertices()[3 * 3 + 1], Vector3(0.5f, 0.5f, -2));
    ExpectColor(mesh->colors()[3 * 3 + 1], {1, 0, 1, 1});  // red + blue
    // Columns 2 and 3 both lie at time 0.5, green before blue, so the colour changes there without
    // a transition.
    ExpectColor(mesh->colors()[2 * 3 + 1], {1, 1, 0, 1});  // red + green
    const std::vector<int> first(mesh->GetIndices(0).begin(), mesh->GetIndices(0).begin() + 6);
    // With three rows in a column, vertex 3 starts the second column, so the first cell has
    // corners 0, 1, 3 and 4.
    EXPECT_EQ(first, (std::vector<int>{0, 1, 3, 1, 4, 3}));
}

TEST(GradientMeshRenderer, MissingGradientGivesNoMesh) {
    const Gradient g;
    Gradient empty;
    empty.SetColorKeys({});
    // One side at a time is missing, as a null pointer or as a gradient without colour keys. An
    // empty horizontal gradient is covered through the component below.
    EXPECT_FALSE(GradientMeshRenderer::GenerateMesh(Mode::Multiply, nullptr, &g, {}));
    EXPECT_FALSE(GradientMeshRenderer::GenerateMesh(Mode::Multiply, &g, nullptr, {}));
    EXPECT_FALSE(GradientMeshRenderer::GenerateMesh(Mode::Multiply, &empty, &g, {}));
    EXPECT_FALSE(GradientMeshRenderer::GenerateVerticalGradientMesh(&empty));
}

class GradientMeshComponentTest : public TestSupport::EngineFixture {
protected:
    // The component does its work during a world step, so the effect of a setter is checked after
    // a frame.
    static void Frame() { World::Get().Step(1.0f / 60); }
};

TEST_F(GradientMeshComponentTest, MakesItsMaterialAndMeshOnlyWhenSomethingChanged) {
    auto* object = GameObject::Create("Gradient");
    auto* filter = object->AddComponent<MeshFilter>();
    auto* drawer = object->AddComponent<MeshRenderer>();
    auto* gradient = object->AddComponent<GradientMeshRenderer>();
    Frame();

    ASSERT_TRUE(drawer->sharedMaterial());
    EXPECT_EQ(drawer->sharedMaterial()->name(), "Gradient Material");
    ASSERT_TRUE(filter->sharedMesh());
    EXPECT_EQ(filter->sharedMesh(), gradient->mesh());
    // A weak pointer does not keep the mesh alive, so its expiry shows that both the component and
    // the filter have let go of it.
    std::weak_ptr<Mesh> first = gradient->mesh();

    Frame();
    // A needless rebuild would fail here, as the filter would then hold another mesh than the
    // first.
    EXPECT_EQ(filter->sharedMesh(), first.lock());

    gradient->SetBlendMode(Mode::Add);
    Frame();
    EXPECT_TRUE(first.expired());
    std::weak_ptr<Mesh> second = gradient->mesh();
    ASSERT_TRUE(second.lock());

    gradient->SetVerticalGradient(MakeGradient({{kBlack, 0}, {kRed, 0.5f}, {kWhite, 1}}));
    Frame();
    EXPECT_TRUE(second.expired());
    // Three vertical keys times the two columns of the untouched horizontal gradient.
    EXPECT_EQ(filter->sharedMesh()->vertexCount(), 6);

    // A gradient without keys leaves the holder empty.
    Gradient none;
    none.SetColorKeys({});
    gradient->SetHolizontalGradient(none);
    Frame();
    EXPECT_FALSE(filter->sharedMesh());
}

TEST_F(GradientMeshComponentTest, KeepsAGivenMaterialAndFindsAHolderAddedLater) {
    auto* object = GameObject::Create("Gradient");
    auto* drawer = object->AddComponent<MeshRenderer>();
    // The material needs no shader, because only its identity is checked: one that is already
    // assigned must not be replaced.
    auto material = Material::Create(nullptr);
    drawer->SetSharedMaterial(material);
    object->AddComponent<GradientMeshRenderer>();
    Frame();
    EXPECT_EQ(drawer->sharedMaterial(), material);

    // The renderer has already stepped once without a filter, so the lookup has to be repeated on
    // a later frame. Its default gradients then give two columns of two vertices.
    auto* filter = object->AddComponent<MeshFilter>();
    Frame();
    ASSERT_TRUE(filter->sharedMesh());
    EXPECT_EQ(filter->sharedMesh()->vertexCount(), 4);
}

}  // namespace
