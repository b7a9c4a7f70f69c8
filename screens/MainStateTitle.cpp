/*
 * Runs the title menu as a state of Main: entering builds the panel, binds its buttons to this
 * state, poses the camera and player and starts the music, and leaving takes the panel down. A
 * mode click passes the unlock check first, then the mode is handed to the next state through
 * SetState's initializer. The other panels opened here share the Main canvas with the menu. The
 * menu panel is tested for null before each use, so without a UI manager the state still runs,
 * only with no menu.
 */
#include "screens/MainStateTitle.h"

#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "gameplay/GameModeRules.h"
#include "gameplay/MainStatePlaying.h"
#include "gameplay/Player.h"
#include "screens/CreditPanel.h"
#include "screens/MainStateTutorial.h"
#include "screens/OptionPanel.h"
#include "screens/TalkPanel.h"
#include "screens/TitlePanel.h"
#include "services/SoundManager.h"
#include "services/SystemUtility.h"
#include "ui/UIManager.h"

namespace Vornik {

bool MainStateTitle::IsSecretKeyHeld() {
    return Engine::Input::GetKey(Engine::KeyCode::LeftShift) && Engine::Input::GetKey(Engine::KeyCode::LeftControl);
}

void MainStateTitle::OnEnter() {
    StateBehavior<Main>::OnEnter();
    Main* owner = Owner();
    auto* ui = Quillmoor::UIManager::instance();
    _panel = ui ? ui->CreatePanel<TitlePanel>(Quillmoor::CanvasType::Main) : nullptr;
    if (TitlePanel* panel = _panel.get()) {
        panel->Setup(owner && owner->isOpenSurvival());
        panel->SetBestScores(Main::BestScore(GameMode::Choiwari), Main::BestScore(GameMode::TimeAttack),
                             Main::BestScore(GameMode::Survival));
        // These handlers capture this state, so the panel must not outlive it; OnExit destroys the
        // panel for that reason.
        panel->onClickMode = [this](GameMode mode) { OnClickMode(mode); };
        panel->onClickCredit = [this] { OnClickCredit(); };
        panel->onClickOption = [this] { OnClickOption(); };
        panel->onClickPrivacyPolicy = [this] { OnClickPrivacyPolicy(); };
    }

    // Main's camera and player are shared with the other states, so both are put back into the
    // title pose on each entry.
    if (Engine::Camera* camera = owner ? owner->mainCamera() : nullptr) {
        camera->transform()->SetPosition({0.0f, 3.0f, 15.0f});
        camera->transform()->SetEulerAngles({0.0f, 180.0f, 0.0f});
        camera->SetFieldOfView(60.0f);
    }

    if (Player* player = owner ? owner->player() : nullptr) player->Idle();

    if (auto* sound = Quillmoor::SoundManager::instance()) sound->PlayBGM(kTitleBgm, 0.0f, true);

    if (TitlePanel* panel = _panel.get()) panel->PlayInTop();
}

void MainStateTitle::StartMode(GameMode mode) {
    Main* owner = Owner();
    if (!owner) return;
    if (GameModeRules::Of(mode).tutorial.empty())
        owner->SetState<MainStatePlaying>([mode](MainStatePlaying* next) { next->SetGameMode(mode); });
    else
        owner->SetState<MainStateTutorial>([mode](MainStateTutorial* next) { next->SetGameMode(mode); });
}

void MainStateTitle::OnClickMode(GameMode mode) {
    Main* owner = Owner();
    if (!owner) return;
    // The tests short-circuit: the keys matter only for a mode that needs an unlock while Survival
    // is still closed. Holding them starts the game this once and leaves the unlock flag as it
    // was.
    if (!GameModeRules::Of(mode).needsUnlock || owner->isOpenSurvival() || IsSecretKeyHeld()) {
        StartMode(mode);
        return;
    }
    if (TitlePanel* panel = _panel.get()) panel->PlayRoushi(Roushi::MessageType::DontSurvival);
}

void MainStateTitle::OnClickCredit() {
    auto* ui = Quillmoor::UIManager::instance();
    if (!ui) return;
    if (CreditPanel* credit = ui->CreatePanel<CreditPanel>(Quillmoor::CanvasType::Main)) {
        credit->Setup();
        credit->Open();
    }
}

void MainStateTitle::OnClickOption() {
    auto* ui = Quillmoor::UIManager::instance();
    if (!ui) return;
    OptionPanel* option = ui->CreatePanel<OptionPanel>(Quillmoor::CanvasType::Main);
    if (!option) return;
    option->Setup();
    option->onClickDoushitemo = [this] { OnClickDoushitemo(); };
    // The options may have reset the unlock: the title shows the stored state at once.
    option->onClose = [this] {
        // LoadData has to come before Setup, which takes the unlock flag from the owner; the other
        // way round the menu would show the old flag. With no owner the flag passed is false, so
        // Survival counts as locked.
        Main* owner = Owner();
        if (owner) owner->LoadData();
        if (TitlePanel* panel = _panel.get()) {
            panel->Setup(owner && owner->isOpenSurvival());
            panel->SetBestScores(Main::BestScore(GameMode::Choiwari), Main::BestScore(GameMode::TimeAttack),
                                 Main::BestScore(GameMode::Survival));
            panel->PlayInTop();
        }
    };
}

void MainStateTitle::OnClickDoushitemo() {
    auto* ui = Quillmoor::UIManager::instance();
    if (!ui) return;
    TalkPanel* talk = ui->CreatePanel<TalkPanel>(Quillmoor::CanvasType::Main);
    if (!talk) return;
    talk->Setup();
    // The handler captures a Ref instead of this state, and does nothing once the Ref yields null.
    // It is set before PlayIn so that it is in place when the talk ends.
    Engine::Ref<TalkPanel> ref(talk);
    talk->onComplete = [ref] {
        if (TalkPanel* done = ref.get())
            if (auto* manager = Quillmoor::UIManager::instance()) manager->DestroyPanel(done);
    };
    talk->PlayIn(TalkPanel::TalkType::Doushitemo);
}

void MainStateTitle::OnClickPrivacyPolicy() {
    Quillmoor::SystemUtility::OpenPrivacyPolicy();
}

void MainStateTitle::OnExit() {
    if (TitlePanel* panel = _panel.get())
        if (auto* ui = Quillmoor::UIManager::instance()) ui->DestroyPanel(panel);
    _panel = nullptr;
    StateBehavior<Main>::OnExit();
}

}  // namespace Vornik
