#include "template/MiniGameMain.h"

#include "assets/AssetManager.h"
#include "assets/EffectManager.h"
#include "assets/PrefabManager.h"
#include "core/GlobalDataManager.h"
#include "engine/core/Log.h"
#include "engine/math/Color.h"
#include "engine/platform/Application.h"
#include "engine/render/Camera.h"
#include "graphics/GraphicsManager.h"
#include "services/AudioType.h"
#include "services/SoundManager.h"
#include "ui/CanvasType.h"
#include "ui/FadePanel.h"
#include "ui/UIManager.h"

namespace Quillmoor {

namespace {

// A key that holds another type would make the reads below throw: it is
// replaced like a missing one.
void WriteMissing(GlobalDataManager& data, const char* key, float value) {
    float stored = 0.0f;
    if (data.TryGetFloat(key, stored)) return;
    if (data.HasKey(key)) Engine::Log::Warning("Save data \"{}\" holds a value of another type; its default is written", key);
    data.SetFloat(key, value);
}

}  // namespace

void MiniGameMain::Awake() {
    SceneBase::Awake();

    AssetManager::CreateObject(nullptr);
    GlobalDataManager::CreateObject(nullptr);
    GlobalDataManager::instance()->Setup();
    SoundManager::CreateObject(nullptr);
    SoundManager::instance()->Setup();
    UIManager* ui = UIManager::instance();
    if (ui)
        ui->Setup();
    else
        Engine::Log::Error("MiniGameMain: the scene holds no UIManager");
    PrefabManager::CreateObject(nullptr);
    EffectManager::CreateObject(nullptr);
    GraphicsManager::CreateObject(nullptr);
    GraphicsManager::instance()->Setup();

    Engine::Application::SetTargetFrameRate(60);

    // Background first, then the interface, over the 3D picture.
    if (ui && _mainCamera) {
        for (Engine::Camera* overlay : {ui->BgCamera(), ui->uiCamera()}) {
            if (!overlay) continue;
            overlay->SetRenderType(Engine::CameraRenderType::Overlay);
            _mainCamera->cameraStack().emplace_back(overlay);
        }
    } else if (!_mainCamera) {
        Engine::Log::Error("MiniGameMain: _mainCamera is not set");
    }

    GlobalDataManager& data = *GlobalDataManager::instance();
    WriteMissing(data, "BgmVolume", kDefaultBgmVolume);
    WriteMissing(data, "SeVolume", kDefaultSeVolume);
    WriteMissing(data, "VoiceVolume", kDefaultVoiceVolume);
    SoundManager* sound = SoundManager::instance();
    sound->SetVolume(AudioType::Bgm, data.GetFloat("BgmVolume"));
    sound->SetVolume(AudioType::Se, data.GetFloat("SeVolume"));
    sound->SetVolume(AudioType::Voice, data.GetFloat("VoiceVolume"));

    if (ui) {
        _fadePanel = ui->CreatePanel<FadePanel>(kFadePanelPath, CanvasType::Overlay);
        if (_fadePanel) _fadePanel->FadeIn(0.0f, Engine::Color::white());
    }
}

}  // namespace Quillmoor
