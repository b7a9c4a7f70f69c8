#include "app/SampleScene.h"

#include "engine/core/Behaviour.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Ref.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/routine/Routines.h"
#include "engine/routine/WaitForSeconds.h"
#include "engine/tween/TransformTweens.h"

namespace Sample {

namespace {

// Spins its object about y at a steady rate.
class Spinner : public Engine::Behaviour {
public:
    float degreesPerSecond = 90.0f;

protected:
    void Update() override { transform()->Rotate(Engine::Vector3(0.0f, degreesPerSecond * Engine::Time::deltaTime(), 0.0f)); }
};

// Counts presses of the primary pointer and drops a new block for each.
class PressCounter : public Engine::Behaviour {
public:
    int presses = 0;

protected:
    void Update() override {
        if (!Engine::Input::GetMouseButtonDown(0)) return;
        ++presses;
        auto* block = Engine::GameObject::Create("Block");
        block->transform()->SetParent(transform(), false);
        block->transform()->SetLocalPosition(Engine::Vector3(Engine::Random::Range(-1.0f, 1.0f), 2.0f, 0.0f));
        Engine::DOLocalMoveY(block->transform(), 0.0f, 0.5f).SetEase(Engine::Ease::OutBounce);
        Engine::Routines::Start(this, Expire(block));
        Engine::Log::Info("press {} at frame {}", presses, Engine::Time::frameCount());
    }

    // A block lasts two seconds of game time, then goes.
    static Engine::Routine Expire(Engine::GameObject* block) {
        Engine::Ref<Engine::GameObject> ref = block;
        co_await Engine::WaitForSeconds(2.0f);
        if (ref) {
            Engine::Log::Info("block expired at frame {}", Engine::Time::frameCount());
            Engine::Object::Destroy(ref.get());
        }
    }
};

Engine::Ref<Spinner> g_spinner;
Engine::Ref<PressCounter> g_counter;

}  // namespace

void BuildScene() {
    auto* cube = Engine::GameObject::Create("Cube");
    g_spinner = cube->AddComponent<Spinner>();
    auto* stage = Engine::GameObject::Create("Stage");
    g_counter = stage->AddComponent<PressCounter>();
}

void Report(long frames) {
    Engine::Log::Info("{} frames, {:.3f} s of game time", frames, Engine::Time::time());
    if (g_spinner) {
        auto e = g_spinner->transform()->eulerAngles();
        Engine::Log::Info("cube turned to {:.2f} degrees", e.y);
    }
    if (g_counter) Engine::Log::Info("{} presses", g_counter->presses);
}

}  // namespace Sample
