/*
 * Brings the game up and hands it over to the title. Awake starts the services, then fills in and
 * loads the save data, then covers the screen with the fade and loading panels. Start launches a
 * routine that waits a frame, uncovers the screen and enters the title state. The static readers
 * for best scores and vibration can be called without an instance, and fall back to defaults when
 * there is no data manager.
 */
#include "core/Main.h"

#include <stdexcept>
#include <string>

#include "core/AppLifecycle.h"
#include "core/FrameworkServices.h"
#include "core/GlobalDataManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/math/Color.h"
#include "engine/platform/Application.h"
#include "engine/reflect/FieldCodec.h"
#include "engine/render/Camera.h"
#include "engine/routine/Routines.h"
#include "gameplay/Player.h"
#include "graphics/RadialLine.h"
#include "screens/LoadingPanel.h"
#include "screens/MainStateTitle.h"
#include "services/AudioType.h"
#include "services/Leaderboard.h"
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

// The quoted names are separate from the member names: the last two have no leading underscore.
// LoadData sets both of those flags again from the save data.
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

const char* Main::BestScoreKey(GameMode mode) {
    switch (mode) {
        case GameMode::Choiwari: return kBestScoreChoiwariKey;
        case GameMode::TimeAttack: return kBestScoreTimeAttackKey;
        case GameMode::Survival: return kBestScoreSurvivalKey;
    }
    // Reached by a mode that has no case above, such as a number cast to GameMode; it is reported
    // by its number.
    throw std::invalid_argument("no best score for game mode " + std::to_string(static_cast<int>(mode)));
}

// Gives 0 both when no score is stored and when there is no data manager. The key is looked up
// first, so a mode without one throws in either case.
int Main::BestScore(GameMode mode) {
    const char* key = BestScoreKey(mode);
    GlobalDataManager* data = GlobalDataManager::instance();
    return data && data->HasKey(key) ? data->GetInt(key) : 0;
}

// Vibration is on unless false has been stored. SetupSaveData writes no default for this key, so a
// missing one is an ordinary case.
bool Main::IsVibrationOn() {
    GlobalDataManager* data = GlobalDataManager::instance();
    return !data || !data->HasKey(kIsVibrationKey) || data->GetBool(kIsVibrationKey);
}

void Main::Awake() {
    // The state components on this object are collected and disabled first.
    SceneBase::Awake();

    // Has to come before SetupSaveData, which uses the data and sound managers this call sets up.
    // The result may be null, in which case the panels below are not made.
    UIManager* ui = Quillmoor::FrameworkServices::Start("Main");
    Engine::Application::SetVSyncCount(0);
    Engine::Application::SetTargetFrameRate(kTargetFrameRate);
    Quillmoor::FrameworkServices::StackInterfaceCameras(ui, _mainCamera.get(), "Main");

    SetupSaveData();
    // Pause on losing the focus, and the back key.
    if (!gameObject()->GetComponent<AppLifecycle>()) gameObject()->AddComponent<AppLifecycle>();
    // From start-up, so scores waiting for the online board go out now.
    Leaderboard::GetOrCreate();

    if (ui) {
        _fadePanel = ui->CreatePanel<Quillmoor::FadePanel>(kFadePanelPath, CanvasType::Overlay);
        // With a duration of zero the screen is black at once, and it stays covered until
        // FirstFrameRoutine fades it in.
        if (_fadePanel) _fadePanel->FadeOut(0.0f, Engine::Color(0.0f, 0.0f, 0.0f, 1.0f));
        _loadingPanel = ui->CreatePanel<LoadingPanel>(kLoadingPanelPath, CanvasType::System);
        if (_loadingPanel) _loadingPanel->gameObject()->SetActive(true);
    }
}

// Run as a routine because the hand-over to the title has to wait for a frame in the middle.
void Main::Start() { Engine::Routines::Start(this, FirstFrameRoutine()); }

Engine::Routine Main::FirstFrameRoutine() {
    // Both lines are optional, and they are set up before the wait so that they are ready when the
    // title state is entered.
    if (_radialLine) _radialLine->Setup();
    if (_bonusRadialLine) _bonusRadialLine->Setup();
    co_await Engine::NextFrame{};
    // The loading panel goes while the black fade panel still covers the screen, so what is behind
    // it appears gradually.
    if (_loadingPanel) _loadingPanel->gameObject()->SetActive(false);
    if (_fadePanel) _fadePanel->FadeIn(kStartFadeInDuration, Engine::Color(0.0f, 0.0f, 0.0f, 1.0f));
    // Nothing waits for the fade to finish: the title state is entered as the fade-in begins.
    SetState<MainStateTitle>();
}

// Every key that LoadData reads gets a value of the right kind here first. Without that, a first
// run with an empty save file would throw on the first volume.
void Main::SetupSaveData() {
    GlobalDataManager* data = GlobalDataManager::instance();
    // A volume is a share of full loudness: one edited out of 0..1 is clamped.
    data->SetFloatIfMissing(kBgmVolumeKey, kDefaultBgmVolume, 0.0f, 1.0f);
    data->SetFloatIfMissing(kSeVolumeKey, kDefaultSeVolume, 0.0f, 1.0f);
    data->SetFloatIfMissing(kVoiceVolumeKey, kDefaultVoiceVolume, 0.0f, 1.0f);
    // Only a missing flag, or one of another kind, becomes false; a stored true is kept, so an
    // unlocked mode stays unlocked.
    data->SetBoolIfMissing(kIsOpenSurvivalKey, false);
    data->SetBoolIfMissing(kIsPlayedEffectOpenSurvivalKey, false);
    LoadData();
}

// Copies the stored settings into the sound manager and the two flags. They are copies, so a later
// change to the save data does not reach them until this runs again.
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
