// Speed lines: line generation around a target, the border hits, the wedge
// mesh at full and no weight, and the shrink played by a tween.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstddef>
#include <vector>

#include "EngineFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/content/Resources.h"
#include "engine/core/World.h"
#include "engine/platform/EngineSetup.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/math/Mathf.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/tween/Tweens.h"
#include "graphics/PostProcess/RadialLine.h"
#include "graphics/RadialLine.h"

using namespace Engine;
using Vornik::RadialLine;
using Vornik::Ray2D;

namespace {

// Checks the lines that burst from a target towards the screen border, working in viewport
// coordinates, where the view spans 0 to 1 on both axes. Setup prepares the renderer, mesh and
// vertex buffer, CreateSpikes draws random lines around the target's current place, and UpdateMesh
// turns them into one triangle each, shortened by a weight. Play runs that weight down with a
// tween and hides the renderer at the end. The order matters: the target is placed before
// CreateSpikes, and the random generator is seeded again where a test has to replay the draws.
constexpr float kEps = 1e-4f;

// The z part of the 3D cross product. With y pointing up it is positive when b lies anticlockwise
// of a: up (0, 1) and left (-1, 0) give 1.
float Cross(Vector2 a, Vector2 b) { return a.x * b.y - a.y * b.x; }

// Angle of a direction in degrees, 0 up and growing clockwise, in [0, 360).
float AngleOf(Vector2 dir) {
    // x comes first, the reverse of the usual order, which puts 0 at the top and turns clockwise:
    // right (1, 0) gives 90. Left gives -90, which the next line turns into 270.
    float a = std::atan2(dir.x, dir.y) * Mathf::Rad2Deg;
    return a < 0.0f ? a + 360.0f : a;
}

// Tests the four endless border lines, not just the edges of the view: (1, 1.3) counts as well.
// Wedge corners that run past a corner of the view need this.
bool OnBorderLine(Vector2 p) {
    return std::abs(p.x) < kEps || std::abs(p.x - 1.0f) < kEps || std::abs(p.y) < kEps || std::abs(p.y - 1.0f) < kEps;
}

class RadialLineTest : public TestSupport::EngineFixture {
protected:
    void SetUp() override {
        Random::InitState(42);
        auto* camObject = GameObject::Create("Camera");
        camera = camObject->AddComponent<Camera>();
        target = GameObject::Create("Target")->transform();
        auto* object = GameObject::Create("RadialLine");
        line = object->AddComponent<RadialLine>();
        line->SetCamera(camera);
        line->SetTargetTransform(target);
        line->SetSpikeCount(36);
        line->SetCenterRadiusMin(0.1f);
        line->SetCenterRadiusMax(0.1f);
    }

    // Any depth in view would do as far as x and y are concerned: the line's centre takes its own
    // z from the near plane.
    void PlaceTargetAtViewport(float x, float y) { target->SetPosition(camera->ViewportToWorldPoint({x, y, 5.0f})); }

    Vector2 ToViewport(Vector3 world) const {
        Vector3 v = camera->WorldToViewportPoint(world);
        return {v.x, v.y};
    }

    Camera* camera = nullptr;
    Transform* target = nullptr;
    RadialLine* line = nullptr;
};

TEST_F(RadialLineTest, SetupAddsTheDrawingPartsAndSizesTheVertexBuffer) {
    line->Setup();
    auto* renderer = line->gameObject()->GetComponent<MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(line->MeshRenderer(), renderer);
    // Stays hidden until Play switches it on.
    EXPECT_FALSE(renderer->enabled());
    auto* filter = line->gameObject()->GetComponent<MeshFilter>();
    ASSERT_NE(filter, nullptr);
    ASSERT_TRUE(line->mesh());
    EXPECT_EQ(filter->sharedMesh(), line->mesh());
    EXPECT_EQ(line->mesh()->name(), "RadialEffectLineMesh");
    // Three vertices for each of the 36 lines, reserved before any line exists.
    EXPECT_EQ(line->vertices().size(), 108u);
}

TEST_F(RadialLineTest, CentredTargetGetsOneLinePerSectorFromTheInnerRadiusToTheBorder) {
    line->SetSpikeWidthMin(3.0f);
    line->SetSpikeWidthMax(7.0f);
    PlaceTargetAtViewport(0.5f, 0.5f);
    line->Setup();
    Random::InitState(1234);
    line->CreateSpikes();

    EXPECT_NEAR(line->centerViewportPosition().x, 0.5f, kEps);
    EXPECT_NEAR(line->centerViewportPosition().y, 0.5f, kEps);
    EXPECT_FLOAT_EQ(line->centerViewportPosition().z, camera->nearClipPlane());

    // The draws come in the order radius, angle, width, for every line.
    Random::InitState(1234);
    const auto& spikes = line->spikes();
    std::size_t next = 0;
    for (int i = 0; i < 36; ++i) {
        SCOPED_TRACE(i);
        const float radius = Random::Range(0.1f, 0.1f);
        const float angle = Random::Range(10.0f * i - 5.0f, 10.0f * i + 5.0f);
        const Vector2 dir(std::sin(angle * Mathf::Deg2Rad), std::cos(angle * Mathf::Deg2Rad));
        const float width = Random::Range(3.0f, 7.0f);
        float distance = 0.0f;
        if (!RadialLine::TryHitRayToViewportEdge(Ray2D(Vector2(0.5f, 0.5f) + dir * radius, dir), distance)) {
            // Only the first unit of each border segment counts, which leaves
            // small gaps within 0.1 of the corners for steep lines.
            EXPECT_LT(std::abs(std::fmod(angle + 360.0f, 90.0f) - 45.0f), 10.0f) << angle;
            continue;
        }
        ASSERT_LT(next, spikes.size());
        const RadialLine::Spike& s = spikes[next++];
        EXPECT_NEAR(Vector2::Distance(s.ray.origin, {0.5f, 0.5f}), radius, kEps);
        EXPECT_NEAR(Mathf::DeltaAngle(AngleOf(s.ray.direction), angle), 0.0f, 1e-3f);
        EXPECT_FLOAT_EQ(s.width, width);
        EXPECT_FLOAT_EQ(s.length, distance);
        const Vector2 tip = s.ray.GetPoint(s.length);
        EXPECT_TRUE(OnBorderLine(tip)) << tip.x << ", " << tip.y;
        EXPECT_GT(s.length, 0.3f);
        EXPECT_LE(s.length, 1.0f);
    }
    EXPECT_EQ(next, spikes.size());
    EXPECT_GE(spikes.size(), 32u);
}

TEST_F(RadialLineTest, CornerTargetDropsTheLinesTowardsTheFarCorner) {
    PlaceTargetAtViewport(0.05f, 0.05f);
    line->Setup();
    Random::InitState(99);
    line->CreateSpikes();
    const auto& spikes = line->spikes();
    ASSERT_FALSE(spikes.empty());
    EXPECT_LT(spikes.size(), 36u);
    bool upward = false;
    for (const auto& s : spikes) {
        const float angle = AngleOf(s.ray.direction);
        // Towards (1, 1) the border lies about 1.27 away.
        EXPECT_FALSE(angle > 32.0f && angle < 58.0f) << angle;
        EXPECT_LE(s.length, 1.0f);
        // At 20 degrees the same sum gives 0.91, so lines this steep still fit.
        upward = upward || angle < 20.0f;
    }
    EXPECT_TRUE(upward);  // the near top border is still reached
}

// The shared generator also picks the stacks: how far the lines move it must
// not hang on which of them reach the border, which rests on sines and
// cosines of the platform's maths library and on the camera.
TEST_F(RadialLineTest, EveryLineTakesThreeDrawsWhetherOrNotItReachesTheBorder) {
    line->Setup();
    for (const float corner : {0.5f, 0.05f, -0.5f}) {
        SCOPED_TRACE(corner);
        PlaceTargetAtViewport(corner, corner);
        Random::InitState(99);
        line->CreateSpikes();
        const std::uint32_t after = Random::NextUInt();
        Random::InitState(99);
        for (int i = 0; i < 36 * 3; ++i) Random::NextUInt();
        EXPECT_EQ(after, Random::NextUInt());
    }
}

TEST_F(RadialLineTest, ZeroSpikeCountKeepsThePreviousLines) {
    PlaceTargetAtViewport(0.5f, 0.5f);
    line->Setup();
    line->CreateSpikes();
    // A copy, because spikes() returns the live list.
    const std::vector<RadialLine::Spike> before = line->spikes();
    ASSERT_GE(before.size(), 32u);
    line->SetSpikeCount(0);
    // Moves the centre, so lines made anew would have other origins and the comparison below would
    // notice.
    PlaceTargetAtViewport(0.2f, 0.7f);
    line->CreateSpikes();
    ASSERT_EQ(line->spikes().size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(line->spikes()[i].ray.origin, before[i].ray.origin);
    // The old lines can still be played.
    line->Play(0.3f);
    EXPECT_TRUE(line->MeshRenderer()->enabled());
}

TEST_F(RadialLineTest, FullWeightDrawsWedgesFromTheInnerEnds) {
    PlaceTargetAtViewport(0.5f, 0.5f);
    line->Setup();
    line->CreateSpikes();
    line->UpdateMesh(1.0f);

    const auto& mesh = line->mesh();
    const auto& indices = mesh->GetIndices(0);
    ASSERT_FALSE(indices.empty());
    ASSERT_EQ(indices.size() % 3, 0u);
    // The count is that of the whole buffer, including vertices that no triangle uses.
    EXPECT_EQ(mesh->vertexCount(), 108);
    // Every line of a centred burst reaches the border with both edges, except
    // those whose edge would need more than 1 unit near a corner.
    EXPECT_GE(indices.size(), 3u * 30u);
    // Indices simply count up, so triangle n uses vertices 3n to 3n + 2, in the order inner end,
    // left, right. Lines without a triangle leave no gap.
    for (std::size_t i = 0; i < indices.size(); ++i) ASSERT_EQ(indices[i], static_cast<int>(i));

    const auto& spikes = line->spikes();
    // Walks the lines in step with the triangles. Both keep the same order, so s only ever moves
    // forward.
    std::size_t s = 0;
    for (std::size_t n = 0; n < indices.size() / 3; ++n, ++s) {
        const Vector2 base = ToViewport(mesh->vertices()[3 * n]);
        // Skipped lines leave no triangle: find the spike this one belongs to.
        while (s < spikes.size() && !Vector2::ApproxEqual(base, spikes[s].ray.origin, kEps)) ++s;
        ASSERT_LT(s, spikes.size()) << "triangle " << n << " starts at no line's inner end";
        const Vector2 dir = spikes[s].ray.direction;
        const Vector2 left = ToViewport(mesh->vertices()[3 * n + 1]);
        const Vector2 right = ToViewport(mesh->vertices()[3 * n + 2]);
        EXPECT_TRUE(OnBorderLine(left));
        EXPECT_TRUE(OnBorderLine(right));
        // The first edge is turned anticlockwise on screen, the second clockwise.
        EXPECT_GT(Cross(dir, left - base), 0.0f);
        EXPECT_LT(Cross(dir, right - base), 0.0f);
        // The wedges lie on the near plane, the depth of the line's centre.
        EXPECT_NEAR(camera->WorldToViewportPoint(mesh->vertices()[3 * n]).z, camera->nearClipPlane(), kEps);
    }
}

TEST_F(RadialLineTest, ZeroWeightLeavesNothingInsideTheView) {
    PlaceTargetAtViewport(0.4f, 0.6f);
    line->Setup();
    line->CreateSpikes();
    // At weight 0 the inner end has moved all the way out to the border.
    line->UpdateMesh(-3.0f);  // clamped to 0
    const auto& mesh = line->mesh();
    const auto& indices = mesh->GetIndices(0);
    for (std::size_t n = 0; n < indices.size() / 3; ++n) {
        Vector2 v[3];
        for (int k = 0; k < 3; ++k) v[k] = ToViewport(mesh->vertices()[3 * n + static_cast<std::size_t>(k)]);
        auto all = [&](auto pred) { return pred(v[0]) && pred(v[1]) && pred(v[2]); };
        // A triangle whose corners all lie on or beyond the same border line cannot reach into the
        // view. Corners beyond different lines would not prove that, hence one test per line. The
        // small margin lets a corner on the line count as outside.
        const bool outside = all([](Vector2 p) { return p.x <= kEps; }) || all([](Vector2 p) { return p.x >= 1 - kEps; }) ||
                             all([](Vector2 p) { return p.y <= kEps; }) || all([](Vector2 p) { return p.y >= 1 - kEps; });
        EXPECT_TRUE(outside) << "triangle " << n;
    }
}

TEST_F(RadialLineTest, VertexBufferGrowsToTheLinesButNeverShrinks) {
    line->SetSpikeCount(4);
    PlaceTargetAtViewport(0.5f, 0.5f);
    line->Setup();
    EXPECT_EQ(line->vertices().size(), 12u);
    line->SetSpikeCount(36);
    line->CreateSpikes();
    // Counted from the lines that were kept, not from the 36 asked for: those that miss the border
    // take no room.
    const std::size_t grown = 3 * line->spikes().size();
    // Without this the growth below would prove nothing.
    ASSERT_GT(grown, 12u);
    line->UpdateMesh(1.0f);
    EXPECT_EQ(line->vertices().size(), grown);
    line->SetSpikeCount(4);
    line->CreateSpikes();
    line->UpdateMesh(1.0f);
    // The buffer keeps its size with four lines or fewer left in it.
    EXPECT_EQ(line->vertices().size(), grown);
    EXPECT_EQ(line->mesh()->vertexCount(), static_cast<int>(grown));
    // At most 3 * 4 indices, so the vertices beyond the current lines remain in the mesh but are
    // not drawn.
    EXPECT_LE(line->mesh()->GetIndices(0).size(), 12u);
}

TEST_F(RadialLineTest, PlayShrinksWithAnInQuadraticValueAndSwitchesTheRendererOff) {
    PlaceTargetAtViewport(0.5f, 0.5f);
    line->Setup();
    line->CreateSpikes();
    line->Play(0.5f);
    EXPECT_TRUE(line->MeshRenderer()->enabled());
    // 15 steps of 1/60 s make 0.25 s, half of the duration.
    for (int i = 0; i < 15; ++i) World::Get().Step(1.0f / 60.0f);

    // A quarter second in: weight 1 - 0.5^2.
    const RadialLine::Spike& first = line->spikes()[0];
    const Vector2 tip = first.ray.GetPoint(first.length);
    // The inner end moves towards the tip while the tip stays put: at weight 1 it is the line's
    // origin, at weight 0 the tip.
    const Vector2 expected = tip + (first.ray.origin - tip) * 0.75f;
    EXPECT_TRUE(Vector2::ApproxEqual(ToViewport(line->mesh()->vertices()[0]), expected, 1e-3f));
    EXPECT_TRUE(line->MeshRenderer()->enabled());

    // Playing again starts from full lines, and the first shrink no longer runs.
    const Tween firstTween = line->tweener();
    line->Play(0.5f);
    EXPECT_FALSE(firstTween.IsActive());
    World::Get().Step(1.0f / 60.0f);
    // One step is 1/30 of the duration, so the weight is 1 - 1/900, about 0.999. Had the first
    // shrink gone on, the line would be well below 0.99 of its length.
    EXPECT_GT(Vector2::Distance(ToViewport(line->mesh()->vertices()[0]), tip), 0.99f * first.length);
    // Together with the step above this makes 29 of the 30 steps in 0.5 s: the renderer is still
    // on, and the next step ends the tween and hides it.
    for (int i = 0; i < 28; ++i) World::Get().Step(1.0f / 60.0f);
    EXPECT_TRUE(line->MeshRenderer()->enabled());
    World::Get().Step(1.0f / 60.0f);
    EXPECT_FALSE(line->MeshRenderer()->enabled());
    EXPECT_FALSE(line->tweener().IsActive());
    // The last, empty state of the mesh stays.
    ASSERT_TRUE(line->mesh());
    EXPECT_EQ(line->mesh()->vertexCount(), 108);
}

TEST(RadialLineEdgeTest, SegmentHitsCountOnlyTheFirstUnitOfRayAndSegment) {
    // One ray against one segment. The name labels a failure; distance is the expected output, 0
    // for a miss.
    struct Case {
        const char* name;
        Ray2D ray;
        Vector2 start, end;
        bool hit;
        float distance;
    };
    // The segment used here is the right border, run from y 1.1 down to -0.1 and so 1.2 long. Only
    // its first unit counts, down to y 0.1: y 0.15 is 0.95 along it and still hits.
    const Case cases[] = {
        {"straight across", Ray2D({0.5f, 0.5f}, {1, 0}), {1, 1.1f}, {1, -0.1f}, true, 0.5f},
        {"parallel", Ray2D({0.5f, 0.5f}, {0, 1}), {1, 1.1f}, {1, -0.1f}, false, 0.0f},
        {"behind the origin", Ray2D({0.5f, 0.5f}, {-1, 0}), {1, 1.1f}, {1, -0.1f}, false, 0.0f},
        {"farther than one", Ray2D({-0.2f, 0.5f}, {1, 0}), {1, 1.1f}, {1, -0.1f}, false, 0.0f},
        // The segment runs down from y 1.1: y 0.05 is 1.05 along it.
        {"past the segment's first unit", Ray2D({0.5f, 0.05f}, {1, 0}), {1, 1.1f}, {1, -0.1f}, false, 0.0f},
        {"just inside the first unit", Ray2D({0.5f, 0.15f}, {1, 0}), {1, 1.1f}, {1, -0.1f}, true, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts at a value no case expects, which shows that a miss writes 0 as well.
        float d = -1.0f;
        EXPECT_EQ(RadialLine::TryHitRayToLineSegment(c.ray, c.start, c.end, d), c.hit);
        EXPECT_NEAR(d, c.distance, 1e-5f);
    }
}

TEST(RadialLineEdgeTest, BorderHitTakesTheFartherBorderLineNearACorner) {
    // Steeply down past the bottom-right corner from (0.98, 0.3): the right
    // line 0.1 below the start, the bottom line 0.3 below it; the farther counts.
    float d = 0.0f;
    const Ray2D steep({0.98f, 0.3f}, {0.2f, -1.0f});
    ASSERT_TRUE(RadialLine::TryHitRayToViewportEdge(steep, d));
    // The direction has length sqrt(1.04) for each unit of descent, and the bottom line is 0.3
    // below. The hit is at x 1.04, outside the view but on the bottom line.
    EXPECT_NEAR(d, 0.3f * std::sqrt(1.04f), 1e-5f);
    EXPECT_NEAR(steep.GetPoint(d).y, 0.0f, 1e-5f);
    // Straight up tests the top line only.
    ASSERT_TRUE(RadialLine::TryHitRayToViewportEdge(Ray2D({0.3f, 0.4f}, {0, 1}), d));
    EXPECT_NEAR(d, 0.6f, 1e-5f);
    // Straight down from the bottom-left region: only the first unit of the
    // bottom segment (x from 1.1 to 0.1) counts.
    EXPECT_FALSE(RadialLine::TryHitRayToViewportEdge(Ray2D({0.05f, 0.5f}, {0, -1}), d));
    // The miss has overwritten the 0.6 left by the call before.
    EXPECT_FLOAT_EQ(d, 0.0f);
}

// Tests the volume component, a separate class from the scene component of the same name. Values
// are clamped to 0 to 1, and any weight above 0 that is tried here makes it active.
TEST(RadialLineVolumeTest, WeightIsClampedAndActivatesTheEffect) {
    Vornik::PostProcess::RadialLine volume;
    EXPECT_FLOAT_EQ(volume.weight.value(), 0.0f);
    EXPECT_FALSE(volume.IsActive());
    EXPECT_FALSE(volume.IsTileCompatible());
    volume.weight.SetValue(1.5f);
    EXPECT_FLOAT_EQ(volume.weight.value(), 1.0f);
    EXPECT_TRUE(volume.IsActive());
    volume.weight.SetValue(-0.5f);
    EXPECT_FLOAT_EQ(volume.weight.value(), 0.0f);
    EXPECT_EQ(volume.parameters().size(), 1u);
}

}  // namespace

namespace {

TEST(RadialLinePrefabTest, TemplateCarriesTheSceneSettings) {
    Engine::EngineSetup::RegisterAll();
    // The component's type is registered before the load, so that the template can be built with
    // it.
    Engine::TypeRegistry::Register<RadialLine>();
    auto tmpl = Resources::Load<GameObject>("Prefabs/Parts/RadialLine");
    ASSERT_TRUE(tmpl);
    auto* copy = GameObject::Instantiate(tmpl.get());
    auto* line = copy->GetComponent<RadialLine>();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->spikeCount(), 48);
    EXPECT_FLOAT_EQ(line->centerRadiusMin(), 0.08f);
    EXPECT_FLOAT_EQ(line->centerRadiusMax(), 0.16f);
    ASSERT_TRUE(line->material());
    ASSERT_TRUE(line->material()->shader());
    EXPECT_EQ(copy->transform()->position(), Vector3::zero());
    // Off in the template already, before Setup has run.
    EXPECT_FALSE(copy->GetComponent<MeshRenderer>()->enabled());
    // Without a camera of its own it takes the scene's main camera.
    auto* camera = GameObject::Create("Camera")->AddComponent<Camera>();
    line->Setup();
    EXPECT_EQ(line->camera(), camera);
    EXPECT_EQ(line->MeshRenderer()->sharedMaterial(), line->material());
    // There is no fixture here to clear the world, so the test does it itself.
    World::Reset();
}

}  // namespace
