// Broken tiles' halves that have fallen out of the view for good leave the
// game (MainStatePlaying::RetireFallenParts). The judgement is checked against
// where the halves really go: with Kawara::SetKeepsFallenParts(true) a half
// judged gone is only marked and falls on, simulated and drawn, and every
// frame to its stack's exit it must lie wholly below the view.
#include "MainStatePlayingFixture.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"

namespace PlayTests {
namespace {

class FallenPartsTest : public PlayFixture {
protected:
    void TearDown() override {
        Vornik::Kawara::SetKeepsFallenParts(false);
        PlayFixture::TearDown();
    }

    // Every corner of the half's box below the lower edge of the picture,
    // or behind the camera: the window's width does not matter.
    static bool WhollyBelowTheView(const Engine::Camera& camera, const Engine::Bounds& box) {
        for (int k = 0; k < 8; ++k) {
            const Engine::Vector3 corner(k & 1 ? box.max().x : box.min().x, k & 2 ? box.max().y : box.min().y,
                                         k & 4 ? box.max().z : box.min().z);
            const Engine::Vector3 v = camera.WorldToViewportPoint(corner);
            if (v.z > camera.nearClipPlane() && v.y >= 0.0f) return false;
        }
        return true;
    }

    // Each frame: the halves marked gone, and those of them seen in the view.
    void WatchTheMarkedHalves(int& marked, int& seen) {
        hook = Engine::World::Get().AddStageHook(Engine::FrameStage::Render, [this, &marked, &seen] {
            Engine::Camera* camera = main->mainCamera();
            if (!camera) return;
            for (const auto& stack : play->kawaraBases()) {
                if (!stack || !stack->gameObject()->activeInHierarchy()) continue;
                for (const auto& tile : stack->kawaras()) {
                    if (!tile) continue;
                    for (std::size_t i = 0; i < 2; ++i) {
                        if (!tile->IsPartGone(i)) continue;
                        Engine::GameObject* part = tile->crashParts()[i];
                        ASSERT_TRUE(part->activeInHierarchy()) << "kept in play by the test";
                        ++marked;
                        auto* look = part->GetComponent<Engine::MeshRenderer>();
                        if (!WhollyBelowTheView(*camera, look->bounds())) ++seen;
                    }
                }
            }
        });
    }
    void StopWatching() { Engine::World::Get().RemoveStageHook(hook); }
    int hook = 0;
};

TEST_F(FallenPartsTest, AHalfJudgedGoneNeverComesBackIntoTheView) {
    struct Case {
        const char* name;
        GameMode mode;
        int chops;
    };
    // Survival stacks come one after another; Time Attack reaches its first
    // bonus, whose camera shake and yellow tiles broken at once are judged too.
    const Case cases[] = {{"survival", GameMode::Survival, 25}, {"time attack", GameMode::TimeAttack, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (&c != &cases[0]) {
            TearDown();
            SetUp();
        }
        Vornik::Kawara::SetKeepsFallenParts(true);
        StartPlaying(c.mode);
        int marked = 0, seen = 0;
        WatchTheMarkedHalves(marked, seen);
        int bonuses = 0;
        for (int i = 0; i < c.chops && play->step() != Step::End; ++i) {
            SucceedOnce();
            if (play->step() != Step::Shodan) continue;
            // The gauge stopped near full: every yellow tile breaks and the
            // camera shakes its most.
            ++bonuses;
            auto* gauge = play->panel()->shodanGauge();
            ASSERT_TRUE(FramesUntil([&] { return !gauge->isStop() && gauge->fill() >= 0.97f; }, 1200));
            QueuePress();
            Frame();
            QueueRelease();
            ASSERT_TRUE(FramesUntil([&] { return play->step() != Step::Shodan; }, 2400));
        }
        EXPECT_EQ(bonuses > 0, c.mode == GameMode::TimeAttack);
        Frames(240);
        StopWatching();
        EXPECT_GT(marked, 100) << "halves marked gone, counted once a frame";
        EXPECT_EQ(seen, 0) << "frames in which a half marked gone was in the view";
    }
}

TEST_F(FallenPartsTest, HalvesBelowTheViewLeaveTheSimulationBeforeTheirStackLeaves) {
    StartPlaying(GameMode::Survival);
    SucceedOnce();
    Vornik::KawaraBase* first = play->finishedKawaraBase();
    ASSERT_NE(first, nullptr);
    const int broken = BrokenTiles(first);
    ASSERT_GT(broken, 0);
    // The stack waits at its finished place until the next release: its
    // halves have long fallen by then.
    Frames(150);
    ASSERT_EQ(play->finishedKawaraBase(), first);
    int gone = 0;
    for (const auto& tile : first->kawaras()) {
        if (!tile || !tile->IsCrash()) continue;
        for (std::size_t i = 0; i < 2; ++i) {
            if (!tile->IsPartGone(i)) continue;
            ++gone;
            EXPECT_FALSE(tile->crashParts()[i]->activeSelf());
            EXPECT_FALSE(tile->crashPartRigidbodies()[i]->isSimulated());
        }
    }
    EXPECT_GT(gone, broken) << "most of the " << 2 * broken << " halves are gone";
    EXPECT_LE(Engine::PhysicsWorld::Get().bodyCount(), 2 * broken - gone);

    // A tile broken again after its trip through the pool throws both halves anew.
    for (int i = 0; i < 8; ++i) SucceedOnce();
    for (const auto& stack : play->kawaraBases()) {
        for (const auto& tile : stack->kawaras()) {
            if (tile && !tile->IsCrash()) {
                EXPECT_FALSE(tile->IsPartGone(0) || tile->IsPartGone(1));
            }
        }
    }
}

}  // namespace
}  // namespace PlayTests
