/*
 * Connects the settings sheet's controls to two shared services, the sound manager and the save
 * data. Setup attaches the handlers and loads the sliders from the sound manager; from then on a
 * slider change goes straight to the sound manager, while Close copies the slider values into the
 * save data. The sliders are thus the source of what gets stored, so code that changes a volume by
 * another path has to call RefreshSliders. Either service may be absent when it is looked up, and
 * that step is then skipped.
 */
#include "screens/OptionPanel.h"

#include <utility>

#include "core/GlobalDataManager.h"
#include "engine/reflect/FieldCodec.h"
#include "core/Main.h"
#include "services/SoundManager.h"
#include "ui/CanvasType.h"
#include "ui/DialogPanel.h"
#include "ui/TextData.h"
#include "ui/UIManager.h"

namespace Vornik {

namespace {

using Quillmoor::AudioType;
using Quillmoor::GlobalDataManager;
using Quillmoor::SoundManager;

constexpr const char* kOpenSurvivalKey = "isOpenSurvival";

// False without save data or while the key has not been written, so the delete-save button then
// starts disabled.
bool IsSurvivalOpen() {
    GlobalDataManager* save = GlobalDataManager::instance();
    return save && save->HasKey(kOpenSurvivalKey) && save->GetBool(kOpenSurvivalKey);
}

// Copies from the sound manager to the slider. With either one missing the slider keeps the value
// it has.
void SetSliderToVolume(Engine::UI::Slider* slider, AudioType type) {
    SoundManager* sound = SoundManager::instance();
    if (slider && sound) slider->SetValue(sound->GetVolume(type));
}

}  // namespace

void OptionPanel::Setup() {
    SoundManager* sound = SoundManager::instance();
    if (sound) sound->StopBgm(0.0f);

    if (_closeButton)
        _closeButton->SetOnClick([this] {
            // Close runs first and is asked to destroy the panel, so the lines after it use just
            // the sound manager and a static constant, no member of the panel.
            Close(true);
            if (SoundManager* s = SoundManager::instance()) {
                // The test music may still be playing; it is ended before the title music starts.
                s->StopBgm(0.0f);
                s->PlayBGM(kTitleBgmName, 0.0f, true);
            }
        });

    if (_bgmButton)
        _bgmButton->SetOnClick([] {
            SoundManager* s = SoundManager::instance();
            if (!s) return;
            if (s->IsPlayingBgm(kTestBgmName))
                s->StopBgm(0.0f);
            else
                s->PlayBGM(kTestBgmName, 0.0f, true);
        });
    // Stopping first restarts the sample instead of layering a second copy.
    if (_seButton)
        _seButton->SetOnClick([] {
            SoundManager* s = SoundManager::instance();
            if (!s) return;
            if (s->IsPlayingSE(kTestSeName)) s->StopSE(kTestSeName);
            s->PlaySE(kTestSeName);
        });
    if (_voiceButton)
        _voiceButton->SetOnClick([] {
            SoundManager* s = SoundManager::instance();
            if (!s) return;
            if (s->IsPlayingVoice(kTestVoiceName)) s->StopVoice(kTestVoiceName);
            s->PlayVoice(kTestVoiceName);
        });

    if (_bgmVolumeSlider) _bgmVolumeSlider->onValueChanged().AddListener([this](float v) { OnValueChangedBgmVolume(v); });
    if (_seVolumeSlider) _seVolumeSlider->onValueChanged().AddListener([this](float v) { OnValueChangedSeVolume(v); });
    if (_voiceVolumeSlider)
        _voiceVolumeSlider->onValueChanged().AddListener([this](float v) { OnValueChangedVoiceVolume(v); });

    // Close stores whatever the sliders hold, so they must show the real volumes first. Otherwise
    // closing an untouched sheet would overwrite the stored volumes with the values the sliders
    // were built with.
    RefreshSliders();

    if (_defaultVolumeSetButton)
        _defaultVolumeSetButton->SetOnClick([this] {
            if (SoundManager* s = SoundManager::instance()) {
                s->SetVolume(AudioType::Bgm, SoundManager::DefaultBgmVolume);
                s->SetVolume(AudioType::Se, SoundManager::DefaultSeVolume);
                s->SetVolume(AudioType::Voice, SoundManager::DefaultVoiceVolume);
            }
            // The sliders have to follow the reset: left at their old positions, they would put
            // the old volumes back into the save data on Close.
            RefreshSliders();
        });

    if (_deleteSaveButton) {
        _deleteSaveButton->SetInteractable(IsSurvivalOpen());
        _deleteSaveButton->SetOnClick([this] {
            if (GlobalDataManager* save = GlobalDataManager::instance()) {
                // Just this flag is cleared; false reads the same as a missing key in
                // IsSurvivalOpen.
                save->SetBool(kOpenSurvivalKey, false);
                if (!save->Save()) ShowNotStored();
            }
            // Disabled even when the save failed, since the flag in memory is already false.
            if (_deleteSaveButton) _deleteSaveButton->SetInteractable(false);
        });
    }

    if (_vibrationButton) _vibrationButton->SetOnClick([this] { SetVibration(!Main::IsVibrationOn()); });
    RefreshVibration();

    if (_doushitemoRoot) _doushitemoRoot->gameObject()->SetActive(false);
}

// The label is refreshed after the write and from Main, not from the argument, so the switch shows
// the state the game reports.
void OptionPanel::SetVibration(bool on) {
    if (GlobalDataManager* save = GlobalDataManager::instance()) {
        save->SetBool(Main::kIsVibrationKey, on);
        save->Save();
    }
    RefreshVibration();
}

void OptionPanel::RefreshVibration() {
    if (_vibrationLabel)
        _vibrationLabel->SetText(
            Quillmoor::TextData::Get(Main::IsVibrationOn() ? "Option.VibrationOn" : "Option.VibrationOff"));
}

void OptionPanel::RefreshSliders() {
    SetSliderToVolume(_bgmVolumeSlider.get(), AudioType::Bgm);
    SetSliderToVolume(_seVolumeSlider.get(), AudioType::Se);
    SetSliderToVolume(_voiceVolumeSlider.get(), AudioType::Voice);
}

void OptionPanel::OnValueChangedBgmVolume(float volume) {
    if (SoundManager* s = SoundManager::instance()) s->SetVolume(AudioType::Bgm, volume);
}

void OptionPanel::OnValueChangedSeVolume(float volume) {
    if (SoundManager* s = SoundManager::instance()) s->SetVolume(AudioType::Se, volume);
}

void OptionPanel::OnValueChangedVoiceVolume(float volume) {
    if (SoundManager* s = SoundManager::instance()) s->SetVolume(AudioType::Voice, volume);
}

// Reads the sliders before the base class closes the panel that holds them. A missing slider
// leaves its stored value untouched, and one Save covers all three.
void OptionPanel::Close(bool isDestroy, std::function<void()> onComplete) {
    if (GlobalDataManager* save = GlobalDataManager::instance()) {
        if (_bgmVolumeSlider) save->SetFloat("BgmVolume", _bgmVolumeSlider->value());
        if (_seVolumeSlider) save->SetFloat("SeVolume", _seVolumeSlider->value());
        if (_voiceVolumeSlider) save->SetFloat("VoiceVolume", _voiceVolumeSlider->value());
        if (!save->Save()) ShowNotStored();
    }
    // A tween still running on the button is brought to its end before the panel goes.
    if (_closeButton) _closeButton->CompleteTween();
    PanelBase::Close(isDestroy, std::move(onComplete));
}

namespace {

// Returns null and shows nothing without a UI manager or when the dialog cannot be created. The
// callers here ignore the result, so a notice is then dropped silently.
Quillmoor::DialogPanel* ShowNotice(const char* titleKey, const char* messageKey) {
    Quillmoor::UIManager* ui = Quillmoor::UIManager::instance();
    if (!ui) return nullptr;
    auto* dialog = ui->CreatePanel<Quillmoor::DialogPanel>("Prefabs/UI/DialogPanel", Quillmoor::CanvasType::Main);
    if (!dialog) return nullptr;
    Quillmoor::DialogPanel::Builder builder;
    builder.buttonNum = Quillmoor::DialogPanel::ButtonNum::One;
    builder.canvasType = Quillmoor::CanvasType::Main;
    builder.title = Quillmoor::TextData::Get(titleKey);
    builder.message = Quillmoor::TextData::Get(messageKey);
    builder.centerButtonCaption = Quillmoor::TextData::Get("System.Close");
    // The dialog closes itself through its own argument, so the notice does not need the options
    // sheet that raised it to stay open.
    builder.onClickCenterButton = [](Quillmoor::DialogPanel* d) { d->Close(true); };
    dialog->Setup(builder);
    return dialog;
}

}  // namespace

void OptionPanel::OnClickDevelopment() { ShowNotice("Option.DevelopmentTitle", "Option.DevelopmentMessage"); }

void OptionPanel::ShowNotStored() { ShowNotice("Option.NotStoredTitle", "Option.NotStoredMessage"); }

void OptionPanel::DeclareFields(Engine::FieldList<OptionPanel>& f) {
    f.Add("_closeButton", &OptionPanel::_closeButton)
        .Add("_bgmVolumeSlider", &OptionPanel::_bgmVolumeSlider)
        .Add("_seVolumeSlider", &OptionPanel::_seVolumeSlider)
        .Add("_voiceVolumeSlider", &OptionPanel::_voiceVolumeSlider)
        .Add("_bgmButton", &OptionPanel::_bgmButton)
        .Add("_seButton", &OptionPanel::_seButton)
        .Add("_voiceButton", &OptionPanel::_voiceButton)
        .Add("_defaultVolumeSetButton", &OptionPanel::_defaultVolumeSetButton)
        .Add("_deleteSaveButton", &OptionPanel::_deleteSaveButton)
        .Add("_doushitemoRoot", &OptionPanel::_doushitemoRoot)
        .Add("_doushitemoButton", &OptionPanel::_doushitemoButton)
        .Add("_vibrationButton", &OptionPanel::_vibrationButton)
        .Add("_vibrationLabel", &OptionPanel::_vibrationLabel);

}

bool OptionPanel::OnBackKey() {
    Close(true);
    return true;
}

}  // namespace Vornik
