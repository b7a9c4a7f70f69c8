/*
 * Sets up the scene in a fixed order: services and cameras first, then saved volumes, which go
 * from the save data to the sound manager, and last the fade panel on the overlay canvas.
 */
#include "template/MiniGameMain.h"

#include "core/FrameworkServices.h"
#include "core/GlobalDataManager.h"
#include "engine/core/Log.h"
#include "engine/math/Color.h"
#include "engine/platform/Application.h"
#include "engine/reflect/FieldCodec.h"
#include "services/AudioType.h"
#include "services/SoundManager.h"
#include "ui/CanvasType.h"
#include "ui/FadePanel.h"
#include "ui/UIManager.h"

namespace Quillmoor {

void MiniGameMain::Awake() {
    SceneBase::Awake();

    UIManager* ui = FrameworkServices::Start("MiniGameMain");
    Engine::Application::SetTargetFrameRate(60);
    FrameworkServices::StackInterfaceCameras(ui, _mainCamera.get(), "MiniGameMain");

    GlobalDataManager& data = *GlobalDataManager::instance();
    // Defaults go in before the reads below, so a first run plays Bgm at 0.7 while a stored volume
    // is kept.
    data.SetFloatIfMissing("BgmVolume", kDefaultBgmVolume, 0.0f, 1.0f);
    data.SetFloatIfMissing("SeVolume", kDefaultSeVolume, 0.0f, 1.0f);
    data.SetFloatIfMissing("VoiceVolume", kDefaultVoiceVolume, 0.0f, 1.0f);
    SoundManager* sound = SoundManager::instance();
    sound->SetVolume(AudioType::Bgm, data.GetFloat("BgmVolume"));
    sound->SetVolume(AudioType::Se, data.GetFloat("SeVolume"));
    sound->SetVolume(AudioType::Voice, data.GetFloat("VoiceVolume"));

    // With no UI manager the panel is never created, so fadePanel() can return null.
    if (ui) {
        _fadePanel = ui->CreatePanel<FadePanel>(kFadePanelPath, CanvasType::Overlay);
        if (_fadePanel) _fadePanel->FadeIn(0.0f, Engine::Color::white());
    }
}

// Only the camera is listed; Awake fills _fadePanel itself.
void MiniGameMain::DeclareFields(Engine::FieldList<MiniGameMain>& f) {
    f.Add("_mainCamera", &MiniGameMain::_mainCamera);
}

}  // namespace Quillmoor
