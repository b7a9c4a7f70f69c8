#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "EngineFixture.h"
#include "assets/AssetManager.h"
#include "assets/EffectManager.h"
#include "assets/PrefabManager.h"
#include "core/FrameworkSetup.h"
#include "engine/audio/AudioDevice.h"
#include "engine/content/Resources.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/Screen.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/EventSystem.h"
#include "screens/GetScore.h"
#include "screens/PlayingPanel.h"
#include "screens/Roushi.h"
#include "screens/ShodanGauge.h"
#include "services/SoundManager.h"
#include "ui/CanvasType.h"
#include "ui/SystemLanguage.h"
#include "ui/TextData.h"
#include "ui/UIManager.h"

namespace ScreenTests {

inline const std::string kContent = VORNIK_SOURCE_DIR "/content";
// The framework's test UI manager template: cameras, a root canvas with one
// canvas per layer and an event system, independent of the game's own.
inline const std::string kUiTestData = VORNIK_SOURCE_DIR "/tests/data/ui";

// A fresh world on a 1080 x 1920 screen with the game's content, the services
// the screens stand on (asset manager, silent sound manager, UI manager, pool
// and effect managers) and Japanese texts. Every sound the sound manager
// starts is recorded in `sounds`. Screen tests register their own component
// types (Engine::TypeRegistry::Register<T>()) before creating their panels.
class ScreenFixture : public TestSupport::EngineFixture {
protected:
    void SetUp() override {
        static const bool ready = [] {
            Quillmoor::FrameworkSetup::RegisterAll();
            Engine::TypeRegistry::Register<Vornik::ShodanGauge>();
            Engine::TypeRegistry::Register<Vornik::Roushi>();
            Engine::TypeRegistry::Register<Vornik::GetScore>();
            Engine::TypeRegistry::Register<Vornik::PlayingPanel>();
            return true;
        }();
        ASSERT_TRUE(ready);
        Engine::AudioDevice::Shutdown();
        Engine::AudioDevice::SetSilent(true);
        EngineFixture::SetUp();
        Engine::Screen::SetResolution(1080, 1920);
        Quillmoor::SystemLanguage::SetOverride("ja");
        Quillmoor::TextData::ClearCache();

        Quillmoor::AssetManager::CreateObject(nullptr);
        sound = Quillmoor::SoundManager::CreateObject(nullptr)->GetComponent<Quillmoor::SoundManager>();
        sound->Setup();
        sound->onPlay = [this](Quillmoor::AudioType type, const std::string& name) { sounds.emplace_back(type, name); };
        // Only the manager comes from the test content; every panel from the game's.
        ASSERT_TRUE(Engine::Resources::Mount(kUiTestData));
        ui = Quillmoor::UIManager::LoadInstance();
        Engine::Resources::Unmount(kUiTestData);
        ASSERT_NE(ui, nullptr);
        pool = Quillmoor::PrefabManager::CreateObject(nullptr)->GetComponent<Quillmoor::PrefabManager>();
        Quillmoor::EffectManager::CreateObject(nullptr);
        Frame();
    }
    void TearDown() override {
        EngineFixture::TearDown();
        Engine::Time::SetTimeScale(1.0f);
        Quillmoor::SystemLanguage::ClearOverride();
        Quillmoor::TextData::ClearCache();
        Engine::AudioDevice::Shutdown();
        Engine::AudioDevice::SetSilent(false);
    }

    static constexpr float kDt = 1.0f / 60.0f;
    static void Frame() { Engine::World::Get().Step(kDt); }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    // Frames covering `seconds` of real time.
    static void Seconds(float seconds) { Frames(static_cast<int>(std::lround(seconds / kDt))); }

    // A press and a release at `p` (screen pixels), both seen in the next frame.
    static void Tap(Engine::Vector2 p, int id = 0) {
        Press(p, id);
        Release(p, id);
    }
    static void Press(Engine::Vector2 p, int id = 0) { Engine::Input::QueuePointer({id, Engine::PointerPhase::Down, p}); }
    static void Release(Engine::Vector2 p, int id = 0) { Engine::Input::QueuePointer({id, Engine::PointerPhase::Up, p}); }
    // Clicks an element as a finger would: a tap on its centre, then one frame.
    static void Click(const Engine::RectTransform* rect) {
        Tap(Engine::UI::EventSystem::ScreenPointOf(rect));
        Frame();
    }

    // The panel of class T from "Prefabs/UI/" + its class name.
    template <class T> T* CreatePanel(Quillmoor::CanvasType canvas = Quillmoor::CanvasType::Main) {
        return ui->CreatePanel<T>(canvas);
    }

    // The names of the voice clips started so far, in order.
    std::vector<std::string> Voices() const {
        std::vector<std::string> names;
        for (const auto& [type, name] : sounds)
            if (type == Quillmoor::AudioType::Voice) names.push_back(name);
        return names;
    }

    Quillmoor::UIManager* ui = nullptr;
    Quillmoor::SoundManager* sound = nullptr;
    Quillmoor::PrefabManager* pool = nullptr;
    std::vector<std::pair<Quillmoor::AudioType, std::string>> sounds;
};

}  // namespace ScreenTests
