#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineFixture.h"
#include "assets/AssetManager.h"
#include "assets/AssetTypes.h"
#include "engine/content/Resources.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/EngineSetup.h"
#include "engine/platform/Screen.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/EventSystem.h"
#include "ui/PanelBase.h"
#include "ui/UIManager.h"
#include "ui/UITypes.h"

namespace UITests {

inline const std::string kUiData = VORNIK_SOURCE_DIR "/tests/data/ui";

// Panels the test templates carry.
class TestPanel : public Quillmoor::PanelBase {
    ENGINE_COMPONENT(TestPanel, Quillmoor::PanelBase)
};
class OtherPanel : public Quillmoor::PanelBase {
    ENGINE_COMPONENT(OtherPanel, Quillmoor::PanelBase)
};

// A fresh world on a 1080 x 1920 screen with the UI test content mounted, an
// asset manager, and the UI manager made from its test template (cameras,
// a root canvas with one canvas per layer, an event system).
class UIFixture : public TestSupport::EngineFixture {
protected:
    void SetUp() override {
        static const bool ready = [] {
            Engine::EngineSetup::RegisterAll();
            Quillmoor::RegisterAssetTypes();
            Quillmoor::RegisterUITypes();
            Engine::TypeRegistry::Register<TestPanel>();
            Engine::TypeRegistry::Register<OtherPanel>();
            return Engine::Resources::Mount(kUiData);
        }();
        ASSERT_TRUE(ready);
        EngineFixture::SetUp();
        Engine::Screen::SetResolution(1080, 1920);
        Quillmoor::AssetManager::CreateObject(nullptr);
        ui = Quillmoor::UIManager::LoadInstance();
        ASSERT_NE(ui, nullptr);
        ASSERT_EQ(Quillmoor::UIManager::instance(), ui);
        Frame();
    }

    static void Frame() { Engine::World::Get().Step(1.0f / 60.0f); }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    static void Tap(Engine::Vector2 p, int id = 0) {
        Engine::Input::QueuePointer({id, Engine::PointerPhase::Down, p});
        Engine::Input::QueuePointer({id, Engine::PointerPhase::Up, p});
    }
    // The names of the objects under `canvas`, in sibling order.
    static std::vector<std::string> ChildNames(const Engine::UI::Canvas* canvas) {
        std::vector<std::string> names;
        const Engine::Transform* t = canvas->transform();
        for (int i = 0; i < t->childCount(); ++i) names.push_back(t->GetChild(i)->gameObject()->name());
        return names;
    }

    Quillmoor::UIManager* ui = nullptr;
};

}  // namespace UITests
