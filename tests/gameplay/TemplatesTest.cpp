/*
 * Checks the game's templates against the real loader, one test per template. The first suite
 * loads, copies and runs the tile and player templates and looks for logged errors and undrawable
 * parts. The second prepares a tile with its data and checks its parts and measurements. The third
 * plays an effect from the pool until its time is up and expects it to be switched off again.
 */
#include <gtest/gtest.h>

#include "TestNames.h"
#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "gameplay/GameplayFixture.h"

namespace GameplayTests {
namespace {

// Each template loads, instantiates and runs a few frames without an error.
class TemplatesTest : public GameplayFixture, public testing::WithParamInterface<const char*> {};

TEST_P(TemplatesTest, LoadsAndInstantiatesWithoutErrors) {
    // Opened before the template is loaded, so that errors from loading are caught as well as
    // those from the copy and its frames.
    Engine::LogCapture log;
    const Engine::GameObject* source = Template(GetParam());
    ASSERT_NE(source, nullptr) << GetParam();
    Engine::GameObject* copy = Engine::GameObject::Instantiate(source, nullptr);
    ASSERT_NE(copy, nullptr);
    Frames(3);
    for (const auto& e : log.entries()) EXPECT_NE(e.level, Engine::LogLevel::Error) << e.text;

    // Every drawn part has its mesh and material.
    std::vector<Engine::MeshRenderer*> renderers;
    copy->GetComponentsInChildren<Engine::MeshRenderer>(renderers, true);
    for (Engine::MeshRenderer* r : renderers) {
        // Adds the object's name to a failure below, which would otherwise not tell which part of
        // the template is at fault.
        SCOPED_TRACE(r->gameObject()->name());
        EXPECT_NE(r->sharedMaterial(), nullptr);
        // Fatal because the next line dereferences the filter.
        ASSERT_NE(r->meshFilter(), nullptr);
        EXPECT_NE(r->meshFilter()->sharedMesh(), nullptr);
    }
}

// The last argument builds the test names; without one, GoogleTest would number the cases by
// position.
INSTANTIATE_TEST_SUITE_P(Tiles, TemplatesTest,
                         testing::Values("Prefabs/Kawara01", "Prefabs/Kawara02", "Prefabs/Kawara03",
                                         "Prefabs/Kawara04", "Prefabs/KawaraBase", "Prefabs/Player"),
                         TestNames::ByValue());

class TileTemplateTest : public GameplayFixture, public testing::WithParamInterface<int> {};

TEST_P(TileTemplateTest, TileHasItsModelHalvesAndCollider) {
    // The result is dereferenced without a check, so each number given to this suite must exist in
    // the tile data.
    const Vornik::KawaraData& data = *Vornik::KawaraData::Find(GetParam());
    // Template() returns a const object, while Setup takes the source as mutable, hence the cast.
    auto* source = const_cast<Engine::GameObject*>(Template(Vornik::Kawara::GetPath(data)));
    ASSERT_NE(source, nullptr);
    auto* k = Engine::GameObject::Instantiate(source, nullptr)->GetComponent<Vornik::Kawara>();
    ASSERT_NE(k, nullptr);
    // The checks below read the tile after Setup, which receives both the template and its data.
    k->Setup(source, data, 0);
    ASSERT_NE(k->baseObject(), nullptr);
    // The whole tile is an object of its own below the root, not the root itself.
    EXPECT_NE(k->baseObject(), k->gameObject());
    EXPECT_NE(k->crashParts()[0].get(), nullptr);
    EXPECT_NE(k->crashParts()[1].get(), nullptr);
    // Two references to one and the same half would pass the two checks above.
    EXPECT_NE(k->crashParts()[0].get(), k->crashParts()[1].get());
    EXPECT_NE(k->collider(), nullptr);
    for (const auto& body : k->crashPartRigidbodies()) EXPECT_NE(body.get(), nullptr);
    // The halves sit to either side of the break, half 0 on +x.
    EXPECT_GT(k->crashPartDefaultPositions()[0].x, 0.0f);
    EXPECT_LT(k->crashPartDefaultPositions()[1].x, 0.0f);
    // A tile with its arch stays below the next tile of the stack.
    auto mesh = k->baseObject()->GetComponent<Engine::MeshFilter>()->sharedMesh();
    ASSERT_NE(mesh, nullptr);
    // The mesh has to rest on its own origin, with a little slack for rounding, and stay below
    // 0.05. That is also the rise per index which the hand heights in PlayerTest fit.
    EXPECT_GE(mesh->bounds().min().y, -1e-4f);
    EXPECT_LT(mesh->bounds().max().y, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Types, TileTemplateTest, testing::Values(1, 2, 3, 4), TestNames::ByValue());

class EffectTemplateTest : public GameplayFixture, public testing::WithParamInterface<const char*> {};

TEST_P(EffectTemplateTest, EffectPlaysAndGoesBackToThePool) {
    Engine::LogCapture log;
    const std::string path = std::string("Prefabs/Effects/") + GetParam();
    Quillmoor::EffectController* effect = effects->Create(path, nullptr);
    ASSERT_NE(effect, nullptr) << path;
    EXPECT_GT(effect->time(), 0.0f);
    // An empty list would leave the particle sum below at 0 without naming the cause.
    ASSERT_FALSE(effect->particleSystems().empty());
    effect->SetColor(Engine::Color(0.0f, 0.2f, 0.4f, 1.0f));
    Frames(2);
    int particles = 0;
    for (const auto& system : effect->particleSystems()) particles += system->particleCount();
    EXPECT_GT(particles, 0);
    // The cast cuts off a part frame and the 2 makes up for it: a time of 0.99 s gives 59.4, cut
    // to 59, plus 2 is 61 frames. The pointer is still used afterwards because a finished effect
    // is switched off, not destroyed.
    Frames(static_cast<int>(effect->time() * 60.0f) + 2);
    EXPECT_FALSE(effect->gameObject()->activeSelf()) << "back in the pool";
    for (const auto& e : log.entries()) EXPECT_NE(e.level, Engine::LogLevel::Error) << e.text;
}

INSTANTIATE_TEST_SUITE_P(Effects, EffectTemplateTest,
                         testing::Values("CrashParts", "Crash0101", "Crash0201", "Crash0202", "Crash0301",
                                         "Crash0302", "Miss", "ShodanBonus"),
                         TestNames::ByValue());

}  // namespace
}  // namespace GameplayTests
