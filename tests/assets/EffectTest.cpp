/*
 * Checks the life of pooled effects on real prefab content: creation under a parent, countdown,
 * return to the pool, and reuse. An effect manager hands out controllers, and the tests follow
 * each one through the prefab manager's idle count, which is keyed by the template's instance id.
 * Time passes only when a test steps frames of 1/60 s, so frame counts stand for seconds. The last
 * test repeats the cycle under an allocation counter.
 */
#include <string>
#include <vector>

#include "AssetFixture.h"
#include "CountingAllocator.h"
#include "engine/core/Log.h"
#include "engine/math/Color.h"

using namespace Quillmoor;
using Engine::Color;
using Engine::GameObject;
using Engine::LogCapture;
using Engine::LogLevel;

namespace AssetTests {
namespace {

class EffectTest : public AssetFixture {
protected:
    // The base SetUp must run first: it mounts the content and sets up the world that the managers
    // and the holder are then created in.
    void SetUp() override {
        AssetFixture::SetUp();
        assets = MakeAssetManager();
        pool = MakePrefabManager();
        effects = EffectManager::CreateObject(nullptr)->GetComponent<EffectManager>();
        holder = GameObject::Create("Holder");
    }
    // The pool files instances under the id of the loaded template, not of the instance. The load
    // result is dereferenced unchecked, so the path must name a prefab that loads.
    int KeyOf(const std::string& path) const { return assets->Load<GameObject>(path)->Get()->GetInstanceID(); }
    // Keeps the order of particleSystems(), so comparisons with a list check the order of
    // gathering as well as the colours.
    static std::vector<Color> StartColors(const EffectController* e) {
        std::vector<Color> out;
        for (const auto& p : e->particleSystems()) out.push_back(p->main().startColor);
        return out;
    }

    AssetManager* assets = nullptr;
    PrefabManager* pool = nullptr;
    EffectManager* effects = nullptr;
    GameObject* holder = nullptr;
};

const Color kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1};

TEST_F(EffectTest, ACreatedEffectGathersEveryParticleSystemAndKnowsItsPool) {
    EffectController* e = effects->Create("Prefabs/Effects/Spark", holder->transform());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->transform()->parent(), holder->transform());
    EXPECT_FLOAT_EQ(e->timer(), 0.5f);
    EXPECT_EQ(e->BaseInstanceId(), KeyOf("Prefabs/Effects/Spark"));
    // Root, child and the one under an inactive child.
    EXPECT_EQ(StartColors(e), (std::vector<Color>{kRed, kGreen, kBlue}));
}

TEST_F(EffectTest, AnEffectGoesBackToItsPoolWhenItsTimeIsUpAndIsReusedFresh) {
    EffectController* e = effects->Create("Prefabs/Effects/Spark", holder->transform());
    const int key = KeyOf("Prefabs/Effects/Spark");
    // 25 frames are about 0.42 s, short of the 0.5 s lifetime; the 10 below bring it to about 0.58
    // s, past it.
    for (int i = 0; i < 25; ++i) Frame();
    EXPECT_TRUE(e->gameObject()->activeSelf());
    EXPECT_EQ(pool->GetInstanceCount(key), 0);
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_FALSE(e->gameObject()->activeSelf());
    EXPECT_EQ(pool->GetInstanceCount(key), 1);
    EXPECT_EQ(e->transform()->parent(), pool->transform());
    // Not an exact zero: the countdown moves in whole frames and may step past it.
    EXPECT_LE(e->timer(), 0.0f);

    EffectController* again = effects->Create("Prefabs/Effects/Spark", holder->transform());
    EXPECT_EQ(again, e);
    EXPECT_FLOAT_EQ(again->timer(), 0.5f);
    EXPECT_TRUE(again->gameObject()->activeSelf());
    // A timer left expired from the first use would send the effect back during this frame.
    Frame();
    EXPECT_TRUE(again->gameObject()->activeSelf());
}

TEST_F(EffectTest, AnEffectWithoutLifetimeGoesBackOnItsFirstFrame) {
    EffectController* e = effects->Create("Prefabs/Effects/Flash", holder->transform());
    ASSERT_NE(e, nullptr);
    Frame();
    Frame();
    EXPECT_FALSE(e->gameObject()->activeSelf());
    EXPECT_EQ(pool->GetInstanceCount(KeyOf("Prefabs/Effects/Flash")), 1);
}

TEST_F(EffectTest, RecolouringReachesEverySystemAndStaysUntilTheNextRecolour) {
    // Both instances are out at once, so the untouched one shows that a recolour stays off the
    // shared template and its other instances.
    EffectController* plain = effects->Create("Prefabs/Effects/Spark", holder->transform());
    EffectController* tinted = effects->Create("Prefabs/Effects/Spark", holder->transform());
    const Color gold{1, 0.8f, 0.1f, 0.5f};
    tinted->SetColor(gold);
    EXPECT_EQ(StartColors(tinted), (std::vector<Color>(3, gold)));
    EXPECT_EQ(StartColors(plain), (std::vector<Color>{kRed, kGreen, kBlue}));

    tinted->Destroy();
    EffectController* reused = effects->Create("Prefabs/Effects/Spark", holder->transform());
    // The colour check below means something only if this is the same object; the pool does not
    // restore the template's colours, so a caller who wants them must set them.
    ASSERT_EQ(reused, tinted);
    EXPECT_EQ(StartColors(reused), (std::vector<Color>(3, gold)));
}

TEST_F(EffectTest, DestroyHandsTheObjectBackWithoutDestroyingIt) {
    EffectController* e = effects->Create("Prefabs/Effects/Spark", holder->transform());
    e->Destroy();
    Frame();
    ASSERT_TRUE(Engine::Ref<EffectController>(e));
    EXPECT_EQ(e->timer(), 0.0f);
    EXPECT_EQ(pool->GetInstanceCount(KeyOf("Prefabs/Effects/Spark")), 1);
}

TEST_F(EffectTest, EffectsThatCannotBeMadeAreLoggedAndGiveNothing) {
    // Must exist before the calls, so that it captures the errors they log.
    LogCapture log;
    EXPECT_EQ(effects->Create("Prefabs/Effects/Nope", holder->transform()), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Load Failed! path = Prefabs/Effects/Nope"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Not Found Effect Prefab! : Prefabs/Effects/Nope"));

    // A template without a controller would never be handed back: its instance
    // goes straight to the pool.
    EXPECT_EQ(effects->Create("Prefabs/Effects/Bare", holder->transform()), nullptr);
    EXPECT_EQ(holder->ChildCount(), 0);
    EXPECT_EQ(pool->GetInstanceCount(KeyOf("Prefabs/Effects/Bare")), 1);
}

TEST_F(EffectTest, SetupPreparesAnEffectPlacedByOtherMeans) {
    // Instantiating directly bypasses the effect manager, so nothing is gathered until Setup is
    // called.
    GameObject* placed = GameObject::Instantiate(assets->Load<GameObject>("Prefabs/Effects/Spark")->Get().get());
    auto* e = placed->GetComponent<EffectController>();
    EXPECT_TRUE(e->particleSystems().empty());
    e->Setup();
    EXPECT_FLOAT_EQ(e->timer(), 0.5f);
    EXPECT_EQ(e->particleSystems().size(), 3u);
}

// Effects are made ahead of play and start during it: the first start of an
// effect made ahead (its particle systems gathered, their first particles
// emitted and moved) and its return to the pool must not touch the heap.
TEST_F(EffectTest, AnEffectMadeAheadStartsEmitsAndGoesBackWithoutAllocating) {
    const std::string path = "Prefabs/Effects/Spark";  // made outside the count, as the game keeps its own
    pool->PreInstantiate(path, 2);
    // Makes room for children beforehand, so that parenting the two effects does not grow the list
    // while allocations are counted.
    holder->transform()->ReserveChildren(4);
    effects->Create(path, holder->transform())->Destroy();  // loads and caches the template
    Frame();

    TestAlloc::CountAllocations count;
    EffectController* e = effects->Create(path, holder->transform());
    EffectController* second = effects->Create(path, holder->transform());
    for (int i = 0; i < 40; ++i) Frame();  // 0.5 s of emission, then back to the pool
    // Read before the assertions, whose own allocations would otherwise be counted.
    const long made = count.count();

    ASSERT_NE(e, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(e, second) << "two made ahead, two out at once";
    // Checked after the return to the pool, so it relies on a returned effect still reporting its
    // particles.
    EXPECT_GT(second->particleSystems().front()->particleCount(), 0) << "it emitted";
    EXPECT_FALSE(second->gameObject()->activeSelf()) << "and went back";
    EXPECT_EQ(made, 0) << "heap allocations while effects made ahead played";
}

}  // namespace
}  // namespace AssetTests
