#pragma once
#include "core/SceneBase.h"
#include "core/StateBehavior.h"
#include "core/StateContextBehaviourBase.h"
#include "engine/core/Ref.h"
#include "engine/reflect/FieldList.h"
#include "engine/routine/Routine.h"
#include "gameplay/GameMode.h"

namespace Engine {
class Camera;
}
namespace Quillmoor {
class FadePanel;
}

namespace Vornik {

class Player;
class LoadingPanel;
class RadialLine;

// The controller of the game's only scene and the spine of the program. At
// creation it brings the framework's services up, fixes the frame pacing,
// stacks the interface cameras on the 3D camera, writes the missing save-data
// defaults and applies the stored settings, and covers the screen with a black
// fade and the loading indicator. On its first frame it prepares the speed
// lines, uncovers the screen and enters the title. From then on it hosts the
// game's states and holds the scene objects they share.
class Main : public Quillmoor::SceneBase<Main, Quillmoor::DesignPattern::StateBehavior<Main>> {
    ENGINE_COMPONENT(Main, Quillmoor::DesignPattern::StateContextBehaviourBase)
public:
    // Save-data keys and the values written when a key is missing.
    static constexpr const char* kBgmVolumeKey = "BgmVolume";
    static constexpr const char* kSeVolumeKey = "SeVolume";
    static constexpr const char* kVoiceVolumeKey = "VoiceVolume";
    static constexpr const char* kIsOpenSurvivalKey = "isOpenSurvival";
    static constexpr const char* kIsPlayedEffectOpenSurvivalKey = "isPlayedEffectOpenSurvival";
    // The player's best score of each mode (an int; missing until a first game
    // of the mode scores), and whether a good chop vibrates the phone.
    static constexpr const char* kBestScoreChoiwariKey = "BestScoreChoiwari";
    static constexpr const char* kBestScoreTimeAttackKey = "BestScoreTimeAttack";
    static constexpr const char* kBestScoreSurvivalKey = "BestScoreSurvival";
    static constexpr const char* kIsVibrationKey = "isVibration";
    // The best-score key of a mode; std::invalid_argument outside the three modes.
    static const char* BestScoreKey(GameMode mode);
    // The stored best of a mode, 0 while there is none.
    static int BestScore(GameMode mode);
    // Whether vibration is on (on unless the player turned it off).
    static bool IsVibrationOn();
    static constexpr float kDefaultBgmVolume = 0.7f;
    static constexpr float kDefaultSeVolume = 1.0f;
    static constexpr float kDefaultVoiceVolume = 0.8f;

    static constexpr const char* kFadePanelPath = "Prefabs/UI/FadePanel";
    static constexpr const char* kLoadingPanelPath = "Prefabs/UI/LoadingPanel";
    // The uncovering of the screen once start-up has finished.
    static constexpr float kStartFadeInDuration = 0.5f;
    static constexpr int kTargetFrameRate = 60;

    Engine::Camera* mainCamera() const;
    ::Vornik::Player* player() const;
    Quillmoor::FadePanel* fadePanel() const;
    ::Vornik::LoadingPanel* loadingPanel() const;

    ::Vornik::RadialLine* RadialLine() const;
    void SetRadialLine(::Vornik::RadialLine* line);
    ::Vornik::RadialLine* BonusRadialLine() const;
    void SetBonusRadialLine(::Vornik::RadialLine* line);

    bool isOpenSurvival() const { return _isOpenSurvival; }
    void SetIsOpenSurvival(bool value) { _isOpenSurvival = value; }
    bool isPlayedEffectOpenSurvival() const { return _isPlayedEffectOpenSurvival; }
    void SetIsPlayedEffectOpenSurvival(bool value) { _isPlayedEffectOpenSurvival = value; }

    // Applies the stored volumes to the sound manager and reads the two
    // Survival flags from the save data.
    void LoadData();

protected:
    void Awake() override;
    void Start() override;

private:
    // Writes each default whose key is missing, then LoadData().
    void SetupSaveData();
    Engine::Routine FirstFrameRoutine();

    Engine::Ref<Engine::Camera> _mainCamera;
    Engine::Ref<::Vornik::Player> _player;
    Engine::Ref<Quillmoor::FadePanel> _fadePanel;
    Engine::Ref<::Vornik::LoadingPanel> _loadingPanel;
    Engine::Ref<::Vornik::RadialLine> _radialLine;
    Engine::Ref<::Vornik::RadialLine> _bonusRadialLine;
    bool _isOpenSurvival = false;
    bool _isPlayedEffectOpenSurvival = false;

    static void DeclareFields(Engine::FieldList<Main>& f);
};

}  // namespace Vornik
