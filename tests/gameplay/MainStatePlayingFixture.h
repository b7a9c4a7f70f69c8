#pragma once
// A whole game scene for the play state: the game's services, the UI manager,
// the 3D camera, the stack root, the student, the speed lines and Main with
// its states, over a save directory of its own, silent, in Japanese. Tests
// enter the play state with a mode and press and release at the centre of the
// screen (the in-game panel's touch area) at chosen frames.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "EngineFixture.h"
#include "core/GameSetup.h"
#include "core/Main.h"
#include "engine/audio/AudioDevice.h"
#include "engine/content/Resources.h"
#include "engine/content/SceneManager.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/Screen.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/save/SaveStore.h"
#include "gameplay/GameMode.h"
#include "gameplay/Kawara.h"
#include "gameplay/KawaraBase.h"
#include "gameplay/MainStatePlaying.h"
#include "gameplay/Player.h"
#include "gameplay/PlayerIK.h"
#include "gameplay/PlayerIdleMotion.h"
#include "graphics/RadialLine.h"
#include "screens/GetScore.h"
#include "screens/MainStateResult.h"
#include "screens/PlayingPanel.h"
#include "screens/ResultPanel.h"
#include "screens/Roushi.h"
#include "screens/ShodanGauge.h"
#include "screens/TalkPanel.h"
#include "services/SoundManager.h"
#include "ui/SystemLanguage.h"
#include "ui/TextData.h"

namespace PlayTests {

using Vornik::GameMode;
using Vornik::MainStatePlaying;
using Step = Vornik::MainStatePlaying::Step;

class PlayFixture : public TestSupport::EngineFixture {
protected:
    void SetUp() override {
        static const bool ready = [] {
            Vornik::GameSetup::RegisterAll();
            Engine::TypeRegistry::Register<Vornik::Main>();
            Engine::TypeRegistry::Register<Vornik::MainStatePlaying>();
            Engine::TypeRegistry::Register<Vornik::MainStateResult>();
            Engine::TypeRegistry::Register<Vornik::Kawara>();
            Engine::TypeRegistry::Register<Vornik::KawaraBase>();
            Engine::TypeRegistry::Register<Vornik::Player>();
            Engine::TypeRegistry::Register<Vornik::PlayerIK>();
            Engine::TypeRegistry::Register<Vornik::PlayerIdleMotion>();
            Engine::TypeRegistry::Register<Vornik::RadialLine>();
            Engine::TypeRegistry::Register<Vornik::PlayingPanel>();
            Engine::TypeRegistry::Register<Vornik::ShodanGauge>();
            Engine::TypeRegistry::Register<Vornik::Roushi>();
            Engine::TypeRegistry::Register<Vornik::GetScore>();
            Engine::TypeRegistry::Register<Vornik::TalkPanel>();
            Engine::TypeRegistry::Register<Vornik::ResultPanel>();
            return true;
        }();
        ASSERT_TRUE(ready);
        std::string pattern = (std::filesystem::temp_directory_path() / "vornik-play-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        saveDir = pattern;
        Engine::SaveStore::SetDirectoryOverride(saveDir);
        Engine::AudioDevice::Shutdown();
        Engine::AudioDevice::SetSilent(true);
        EngineFixture::SetUp();
        Engine::Screen::SetResolution(1080, 1920);
        Engine::Time::SetTimeScale(1.0f);
        Quillmoor::SystemLanguage::SetOverride("ja");
        Quillmoor::TextData::ClearCache();
        Engine::Random::InitState(20240601);
        Engine::Trace::SetSink([this](const nlohmann::json& line) { trace.push_back(line); });
        errors.clear();
        logToken = Engine::Log::AddSink([this](Engine::LogLevel level, std::string_view text) {
            if (level == Engine::LogLevel::Error) errors.emplace_back(text);
        });

        ASSERT_TRUE(Engine::SceneManager::LoadScene(kScene));
        main = Engine::World::Get().FindObjectOfType<Vornik::Main>();
        ASSERT_NE(main, nullptr);
        // The scene hides nothing of its own during a game; give the state one object to hide.
        auto* state = main->GetComponent<MainStatePlaying>();
        ASSERT_NE(state, nullptr);
        hidden = Engine::GameObject::Create("Hidden");
        state->SetInvalidateObjects({Engine::Ref<Engine::GameObject>(hidden)});
        Frames(3);
    }
    void TearDown() override {
        Engine::Log::RemoveSink(logToken);
        Engine::Trace::Close();
        EngineFixture::TearDown();
        Engine::Time::SetTimeScale(1.0f);
        Quillmoor::SystemLanguage::ClearOverride();
        Quillmoor::TextData::ClearCache();
        Engine::AudioDevice::Shutdown();
        Engine::AudioDevice::SetSilent(false);
        Engine::SaveStore::SetDirectoryOverride({});
        std::filesystem::remove_all(saveDir);
    }

    // ---- time and input ----------------------------------------------------------
    float dt = 1.0f / 60.0f;
    void Frame() { Engine::World::Get().Step(dt); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    // Frames until `done` holds, at most `limit`; false when it never did.
    template <class F> bool FramesUntil(F done, int limit = 2000) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            Frame();
        }
        return done();
    }
    static Engine::Vector2 Centre() { return {540.0f, 960.0f}; }
    static void QueuePress() { Engine::Input::QueuePointer({0, Engine::PointerPhase::Down, Centre()}); }
    static void QueueRelease() { Engine::Input::QueuePointer({0, Engine::PointerPhase::Up, Centre()}); }

    // ---- the game ----------------------------------------------------------------
    MainStatePlaying* Enter(GameMode mode) {
        // What the title played before does not count.
        ClearTrace();
        play = main->SetState<MainStatePlaying>([mode](MainStatePlaying* s) { s->SetGameMode(mode); });
        return play;
    }
    // Enters the state and runs until the first press counts and a stack is playable.
    void StartPlaying(GameMode mode) {
        ASSERT_NE(Enter(mode), nullptr);
        ASSERT_TRUE(FramesUntil([&] { return play->step() == Step::HandUp; }, 2000));
        WaitPlayable();
    }
    void WaitPlayable() {
        ASSERT_TRUE(FramesUntil([&] {
            return play->step() == Step::HandUp && play->currentKawaraBase() && play->currentKawaraBase()->IsPlayable();
        }, 600));
    }
    // A press seen in the next frame, which starts the chop.
    void Press() {
        QueuePress();
        Frame();
    }
    // Presses, chops for `frames` frames after the press frame and releases in the last.
    void Chop(int frames) {
        Press();
        ASSERT_EQ(play->step(), Step::Chop);
        if (frames > 1) Frames(frames - 1);
        QueueRelease();
        Frame();
    }
    // Frames of `dt` whose sum lies half a tile past the current stack's good tiles.
    int SuccessFrames() const {
        float good = 0.0f;
        for (const auto& k : play->currentKawaraBase()->kawaras())
            if (k->data().isGood) good += k->data().time;
        return static_cast<int>(std::ceil((good + 0.05f) / dt - 1e-3f));
    }
    void SucceedOnce() {
        WaitPlayable();
        Chop(SuccessFrames());
    }

    // ---- what the game reported --------------------------------------------------
    // Tiles of `stack` broken so far: the chop in progress, seen on the stack.
    static int BrokenTiles(const Vornik::KawaraBase* stack) {
        int broken = 0;
        for (const auto& tile : stack->kawaras())
            if (tile && tile->IsCrash()) ++broken;
        return broken;
    }
    std::vector<nlohmann::json> Events(const std::string& name) const {
        std::vector<nlohmann::json> out;
        for (const auto& line : trace)
            if (line.value("event", "") == name) out.push_back(line);
        return out;
    }
    std::vector<std::string> RoushiTypes() const {
        std::vector<std::string> out;
        for (const auto& e : Events("roushi")) out.push_back(e.value("type", ""));
        return out;
    }
    std::vector<std::string> Sounds(const std::string& channel) const {
        std::vector<std::string> out;
        for (const auto& e : Events("sound"))
            if (e.value("channel", "") == channel) out.push_back(e.value("name", ""));
        return out;
    }
    int CountOf(const std::vector<std::string>& names, const std::string& name) const {
        int n = 0;
        for (const auto& s : names) n += s == name;
        return n;
    }
    void ClearTrace() { trace.clear(); }

    static constexpr const char* kScene = "Main";
    Engine::GameObject* hidden = nullptr;
    std::filesystem::path saveDir;
    Vornik::Main* main = nullptr;
    MainStatePlaying* play = nullptr;
    std::vector<nlohmann::json> trace;
    std::vector<std::string> errors;
    int logToken = 0;
};

}  // namespace PlayTests
