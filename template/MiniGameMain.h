#pragma once
#include "core/SceneBase.h"
#include "core/StateBehavior.h"
#include "core/StateContextBehaviourBase.h"
#include "engine/core/Ref.h"
#include "engine/reflect/FieldList.h"
#include "engine/render/Camera.h"

namespace Quillmoor {

class FadePanel;
class MiniGameMain;
using MiniGameState = DesignPattern::StateBehavior<MiniGameMain>;

// The starting point of a small game on the framework: a scene controller
// that brings the framework's services up the way the main game does, with
// four empty states. It enters no state itself; a game built on it decides
// where to start.
class MiniGameMain : public SceneBase<MiniGameMain, MiniGameState> {
    ENGINE_COMPONENT(MiniGameMain, DesignPattern::StateContextBehaviourBase)
public:
    static constexpr const char* kFadePanelPath = "Prefabs/UI/FadePanel";
    static constexpr float kDefaultBgmVolume = 0.7f;
    static constexpr float kDefaultSeVolume = 1.0f;
    static constexpr float kDefaultVoiceVolume = 0.8f;

    Engine::Camera* mainCamera() const { return _mainCamera.get(); }
    FadePanel* fadePanel() const { return _fadePanel.get(); }

    static void DeclareFields(Engine::FieldList<MiniGameMain>& f);

protected:
    void Awake() override;

private:
    Engine::Ref<Engine::Camera> _mainCamera;
    Engine::Ref<FadePanel> _fadePanel;
};

}  // namespace Quillmoor
