#pragma once
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "assets/AssetManager.h"
#include "assets/AssetTypes.h"
#include "assets/EffectManager.h"
#include "assets/PrefabManager.h"
#include "assets/StreamingAssets.h"
#include "engine/content/Resources.h"
#include "engine/core/World.h"
#include "engine/render/RenderTypes.h"

namespace AssetTests {

inline const std::string kData = VORNIK_SOURCE_DIR "/tests/data/assets";

// A fresh world with the test content mounted and the services of the
// asset subsystem created as the game creates them.
class AssetFixture : public TestSupport::EngineFixture {
protected:
    void SetUp() override {
        static const bool ready = [] {
            Engine::RegisterRenderTypes();
            Quillmoor::RegisterAssetTypes();
            return Engine::Resources::Mount(kData);
        }();
        ASSERT_TRUE(ready);
        EngineFixture::SetUp();
        Quillmoor::StreamingAssets::SetPath(kData + "/StreamingAssets");
    }
    void TearDown() override {
        EngineFixture::TearDown();
        Quillmoor::StreamingAssets::SetPath("");
    }

    static Quillmoor::AssetManager* MakeAssetManager() {
        return Quillmoor::AssetManager::CreateObject(nullptr)->GetComponent<Quillmoor::AssetManager>();
    }
    static Quillmoor::PrefabManager* MakePrefabManager() {
        return Quillmoor::PrefabManager::CreateObject(nullptr)->GetComponent<Quillmoor::PrefabManager>();
    }
    static void Frame() { Engine::World::Get().Step(1.0f / 60.0f); }
    // Steps frames until `done` holds, at most `limit` of them; false if it never did.
    template <class F> static bool FramesUntil(F done, int limit = 10) {
        for (int i = 0; i < limit && !done(); ++i) Frame();
        return done();
    }
};

}  // namespace AssetTests
