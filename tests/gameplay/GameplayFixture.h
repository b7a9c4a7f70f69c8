/*
 * Gives gameplay tests a fresh world with the asset, prefab pool and effect services running and a
 * root for tile stacks. SetUp registers the component types, starts the world, fixes the random
 * seed and then creates the services, and the helpers work only after that. Tests take stacks from
 * the pool, step the world by frames and ask how many instances of a prefab lie idle in it.
 */
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "EngineFixture.h"
#include "assets/AssetManager.h"
#include "assets/AssetTypes.h"
#include "assets/EffectManager.h"
#include "assets/PrefabManager.h"
#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/RenderTypes.h"
#include "gameplay/Kawara.h"
#include "gameplay/KawaraBase.h"
#include "gameplay/Player.h"
#include "gameplay/PlayerIK.h"
#include "gameplay/PlayerIdleMotion.h"

namespace GameplayTests {

// The static local runs the registration once per process, however many tests call this.
inline void RegisterGameplayTestTypes() {
    static const bool done = [] {
        Engine::RegisterEngineTypes();
        Engine::RegisterPhysicsTypes();
        Engine::RegisterRenderTypes();
        Quillmoor::RegisterAssetTypes();
        Engine::TypeRegistry::Register<Vornik::Kawara>();
        Engine::TypeRegistry::Register<Vornik::KawaraBase>();
        Engine::TypeRegistry::Register<Vornik::PlayerIK>();
        Engine::TypeRegistry::Register<Vornik::PlayerIdleMotion>();
        Engine::TypeRegistry::Register<Vornik::Player>();
        return true;
    }();
    (void)done;
}

// A fresh world over the game's content with the asset, pool and effect
// services the game creates at start-up.
class GameplayFixture : public TestSupport::EngineFixture {
protected:
    void SetUp() override {
        RegisterGameplayTestTypes();
        EngineFixture::SetUp();
        // A fixed seed makes random choices repeat from run to run, so a failure can be
        // reproduced.
        Engine::Random::InitState(1234);
        assets = Quillmoor::AssetManager::CreateObject(nullptr)->GetComponent<Quillmoor::AssetManager>();
        pool = Quillmoor::PrefabManager::CreateObject(nullptr)->GetComponent<Quillmoor::PrefabManager>();
        effects = Quillmoor::EffectManager::CreateObject(nullptr)->GetComponent<Quillmoor::EffectManager>();
        stackRoot = Engine::GameObject::Create("StackRoot")->transform();
    }

    static void Frame(float dt = 1.0f / 60.0f) { Engine::World::Get().Step(dt); }
    static void Frames(int n, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i) Frame(dt);
    }

    // Takes a stack from the pool, which may be a reused one, and returns null if the pool hands
    // out no object.
    Vornik::KawaraBase* MakeStack() {
        Engine::GameObject* o = pool->InstantiateOrGetObject("Prefabs/KawaraBase", stackRoot);
        return o ? o->GetComponent<Vornik::KawaraBase>() : nullptr;
    }
    const Engine::GameObject* Template(const std::string& path) const {
        auto request = assets->Load<Engine::GameObject>(path);
        return request ? request->Get().get() : nullptr;
    }
    // Counts idle instances, not those in use. A result of -1 means that the template did not
    // load, so a wrong path cannot pass for an empty pool.
    int Pooled(const std::string& path) const {
        const Engine::GameObject* t = Template(path);
        return t ? pool->GetInstanceCount(t->GetInstanceID()) : -1;
    }

    Quillmoor::AssetManager* assets = nullptr;
    Quillmoor::PrefabManager* pool = nullptr;
    Quillmoor::EffectManager* effects = nullptr;
    Engine::Transform* stackRoot = nullptr;
};

}  // namespace GameplayTests
