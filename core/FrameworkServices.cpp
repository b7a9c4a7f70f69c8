/*
 * Brings up the framework's managers for a scene controller, then layers the interface cameras
 * over its 3D camera. Start comes first: the UI manager it returns, or null, is what
 * StackInterfaceCameras takes. Both take an owner name that serves only to label their error
 * messages.
 */
#include "core/FrameworkServices.h"

#include "assets/AssetManager.h"
#include "assets/EffectManager.h"
#include "assets/PrefabManager.h"
#include "core/GlobalDataManager.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "graphics/GraphicsManager.h"
#include "services/SoundManager.h"
#include "ui/UIManager.h"

namespace Quillmoor {

UIManager* FrameworkServices::Start(const char* owner) {
    AssetManager::CreateObject(nullptr);
    GlobalDataManager::CreateObject(nullptr);
    GlobalDataManager::instance()->Setup();
    SoundManager::CreateObject(nullptr);
    SoundManager::instance()->Setup();
    UIManager* ui = UIManager::instance();
    if (ui)
        ui->Setup();
    else
        Engine::Log::Error("{}: the scene holds no UIManager", owner);
    PrefabManager::CreateObject(nullptr);
    EffectManager::CreateObject(nullptr);
    GraphicsManager::CreateObject(nullptr);
    GraphicsManager::instance()->Setup();
    return ui;
}

void FrameworkServices::StackInterfaceCameras(UIManager* ui, Engine::Camera* camera, const char* owner) {
    if (!camera) {
        Engine::Log::Error("{}: _mainCamera is not set", owner);
        return;
    }
    // Start has already logged a missing UI manager, so this return is silent.
    if (!ui) return;
    for (Engine::Camera* overlay : {ui->BgCamera(), ui->uiCamera()}) {
        // An absent camera is skipped on its own, and the other one is still stacked.
        if (!overlay) continue;
        overlay->SetRenderType(Engine::CameraRenderType::Overlay);
        camera->cameraStack().emplace_back(overlay);
    }
}

}  // namespace Quillmoor
