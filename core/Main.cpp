#include "core/Main.h"

#include <stdexcept>

#include "assets/AssetManager.h"
#include "assets/EffectManager.h"
#include "assets/PrefabManager.h"
#include "core/GlobalDataManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/math/Color.h"
#include "engine/platform/Application.h"
#include "engine/render/Camera.h"
#include "engine/routine/Routines.h"
#include "gameplay/Player.h"
#include "graphics/RadialLine.h"
#include "graphics/GraphicsManager.h"
#include "screens/LoadingPanel.h"
#include "screens/MainStateTitle.h"
#include "services/AudioType.h"
#include "services/SoundManager.h"
#include "ui/CanvasType.h"
#include "ui/FadePanel.h"
#include "ui/UIManager.h"

namespace Vornik {

using Quillmoor::AudioType;
using Quillmoor::CanvasType;
using Quillmoor::GlobalDataManager;
using Quillmoor::SoundManager;
using Quillmoor::UIManager;

void Main::DeclareFields(Engine::FieldList<Main>& f) {
    f.Add("_mainCamera", &Main::_mainCamera)
        .Add("_player", &Main::_player)
        .Add("_fadePanel", &Main::_fadePanel)
        .Add("_loadingPanel", &Main::_loadingPanel)
        .Add("_radialLine", &Main::_radialLine)
        .Add("_bonusRadialLine", &Main::_bonusRadialLine)
        .Add("isOpenSurvival", &Main::_isOpenSurvival)
        .Add("isPlayedEffectOpenSurvival", &Main::_isPlayedEffectOpenSurvival);
}

Engine::Camera* Main::mainCamera() const { return _mainCamera.get(); }
Player* Main::player() const { return _player.get(); }
Quillmoor::FadePanel* Main::fadePanel() const { return _fadePanel.get(); }
LoadingPanel* Main::loadingPanel() const { return _loadingPanel.get(); }

::Vornik::RadialLine* Main::RadialLine() const { return _radialLine.get(); }
void Main::SetRadialLine(::Vornik::RadialLine* line) { _radialLine = line; }
::Vornik::RadialLine* Main::BonusRadialLine() const { return _bonusRadialLine.get(); }
void Main::SetBonusRadialLine(::Vornik::RadialLine* line) { _bonusRadialLine = line; }

void Main::Awake() {
    // The state components on this object are collected and disabled first.
    SceneBase::Awake();

    Quillmoor::AssetManager::CreateObject(nullptr);
    Quillmoor::GlobalDataManager::CreateObject(nullptr);
    GlobalDataManager::instance()->Setup();
    SoundManager::CreateObject(nullptr);
    SoundManager::instance()->Setup();
    // The UI manager is part of the scene, not made here.
    UIManager* ui = UIManager::instance();
    if (ui)
        ui->Setup();
    else
        Engine::Log::Error("Main: the scene holds no UIManager");
    Quillmoor::PrefabManager::CreateObject(nullptr);
    Quillmoor::EffectManager::CreateObject(nullptr);
    Quillmoor::GraphicsManager::CreateObject(nullptr);
    Quillmoor::GraphicsManager::instance()->Setup();

    Engine::Application::SetVSyncCount(0);
    Engine::Application::SetTargetFrameRate(kTargetFrameRate);

    // 3D scene first, then the background layer, then the interface.
    if (ui && _mainCamera) {
        for (Engine::Camera* overlay : {ui->BgCamera(), ui->uiCamera()}) {
            if (!overlay) continue;
            overlay->SetRenderType(Engine::CameraRenderType::Overlay);
            _mainCamera->cameraStack().emplace_back(overlay);
        }
    } else if (!_mainCamera) {
        Engine::Log::Error("Main: _mainCamera is not set");
    }

    SetupSaveData();

    if (ui) {
        _fadePanel = ui->CreatePanel<Quillmoor::FadePanel>(kFadePanelPath, CanvasType::Overlay);
        if (_fadePanel) _fadePanel->FadeOut(0.0f, Engine::Color(0.0f, 0.0f, 0.0f, 1.0f));
        _loadingPanel = ui->CreatePanel<LoadingPanel>(kLoadingPanelPath, CanvasType::System);
        if (_loadingPanel) _loadingPanel->gameObject()->SetActive(true);
    }
}

void Main::Start() { Engine::Routines::Start(this, FirstFrameRoutine()); }

Engine::Routine Main::FirstFrameRoutine() {
    if (_radialLine) _radialLine->Setup();
    if (_bonusRadialLine) _bonusRadialLine->Setup();
    co_await Engine::NextFrame{};
    if (_loadingPanel) _loadingPanel->gameObject()->SetActive(false);
    if (_fadePanel) _fadePanel->FadeIn(kStartFadeInDuration, Engine::Color(0.0f, 0.0f, 0.0f, 1.0f));
    SetState<MainStateTitle>();
}

namespace {

// A key that holds a value of another type (a file written by something else,
// or edited by hand) would make every later read throw; it counts as missing.
template <class Get>
bool Readable(const char* key, Get get) {
    GlobalDataManager* data = GlobalDataManager::instance();
    if (!data->HasKey(key)) return false;
    try {
        get(*data, key);
        return true;
    } catch (const std::invalid_argument&) {
        Engine::Log::Warning("Save data \"{}\" holds a value of another type; its default is written", key);
        return false;
    }
}

void EnsureFloat(const char* key, float value) {
    if (!Readable(key, [](GlobalDataManager& d, const char* k) { d.GetFloat(k); }))
        GlobalDataManager::instance()->SetFloat(key, value);
}

void EnsureBool(const char* key, bool value) {
    if (!Readable(key, [](GlobalDataManager& d, const char* k) { d.GetBool(k); }))
        GlobalDataManager::instance()->SetBool(key, value);
}

}  // namespace

void Main::SetupSaveData() {
    EnsureFloat(kBgmVolumeKey, kDefaultBgmVolume);
    EnsureFloat(kSeVolumeKey, kDefaultSeVolume);
    EnsureFloat(kVoiceVolumeKey, kDefaultVoiceVolume);
    EnsureBool(kIsOpenSurvivalKey, false);
    EnsureBool(kIsPlayedEffectOpenSurvivalKey, false);
    LoadData();
}

void Main::LoadData() {
    GlobalDataManager* data = GlobalDataManager::instance();
    SoundManager* sound = SoundManager::instance();
    sound->SetVolume(AudioType::Bgm, data->GetFloat(kBgmVolumeKey));
    sound->SetVolume(AudioType::Se, data->GetFloat(kSeVolumeKey));
    sound->SetVolume(AudioType::Voice, data->GetFloat(kVoiceVolumeKey));
    _isOpenSurvival = data->GetBool(kIsOpenSurvivalKey);
    _isPlayedEffectOpenSurvival = data->GetBool(kIsPlayedEffectOpenSurvivalKey);
}

}  // namespace Vornik
