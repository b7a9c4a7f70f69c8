#pragma once
#include <functional>

#include "engine/core/RectTransform.h"
#include "engine/core/Ref.h"
#include "engine/reflect/FieldList.h"
#include "engine/ui/Slider.h"
#include "ui/ButtonBase.h"
#include "ui/PanelBase.h"
#include "ui/UiTextBase.h"

namespace Vornik {

// The settings sheet opened from the title: three volume sliders with a test
// button each, a button that restores the default volumes, the vibration
// switch (stored at once) and a button that locks Survival again. Slider
// changes are heard at once and stored only when the sheet closes; when the
// save data cannot store them a dialog says so. The title music is silent
// while the sheet is open.
class OptionPanel : public Quillmoor::PanelBase {
    ENGINE_COMPONENT(OptionPanel, Quillmoor::PanelBase)
public:
    static constexpr const char* kTestBgmName = "audiostock_831147";
    static constexpr const char* kTestSeName = "Kawara01";
    static constexpr const char* kTestVoiceName = "1001";
    static constexpr const char* kTitleBgmName = "Wind01";

    // Set by the title to open the Doushitemo talk.
    std::function<void()> onClickDoushitemo;

    void Setup();
    // Stores and saves the three volumes, then closes as every panel does.
    void Close(bool isDestroy, std::function<void()> onComplete = nullptr) override;
    // The back key closes the options, as their close button does.
    bool OnBackKey() override;

    void OnValueChangedBgmVolume(float volume);
    void OnValueChangedSeVolume(float volume);
    void OnValueChangedVoiceVolume(float volume);
    // Shows the development notice in a one-button dialog.
    void OnClickDevelopment();
    // Tells the player that the settings just changed could not be stored
    // (the save data keeps them for this run), in a one-button dialog.
    static void ShowNotStored();

    Quillmoor::ButtonBase* closeButton() const { return _closeButton.get(); }
    Engine::UI::Slider* bgmVolumeSlider() const { return _bgmVolumeSlider.get(); }
    Engine::UI::Slider* seVolumeSlider() const { return _seVolumeSlider.get(); }
    Engine::UI::Slider* voiceVolumeSlider() const { return _voiceVolumeSlider.get(); }
    Quillmoor::ButtonBase* bgmButton() const { return _bgmButton.get(); }
    Quillmoor::ButtonBase* seButton() const { return _seButton.get(); }
    Quillmoor::ButtonBase* voiceButton() const { return _voiceButton.get(); }
    Quillmoor::ButtonBase* defaultVolumeSetButton() const { return _defaultVolumeSetButton.get(); }
    Quillmoor::ButtonBase* deleteSaveButton() const { return _deleteSaveButton.get(); }
    Engine::RectTransform* doushitemoRoot() const { return _doushitemoRoot.get(); }
    Quillmoor::ButtonBase* doushitemoButton() const { return _doushitemoButton.get(); }
    Quillmoor::ButtonBase* vibrationButton() const { return _vibrationButton.get(); }
    // Turns vibration on or off, stores it at once and shows it on the switch.
    void SetVibration(bool on);

private:
    void RefreshSliders();
    void RefreshVibration();

    Engine::Ref<Quillmoor::ButtonBase> _closeButton;
    Engine::Ref<Engine::UI::Slider> _bgmVolumeSlider;
    Engine::Ref<Engine::UI::Slider> _seVolumeSlider;
    Engine::Ref<Engine::UI::Slider> _voiceVolumeSlider;
    Engine::Ref<Quillmoor::ButtonBase> _bgmButton;
    Engine::Ref<Quillmoor::ButtonBase> _seButton;
    Engine::Ref<Quillmoor::ButtonBase> _voiceButton;
    Engine::Ref<Quillmoor::ButtonBase> _defaultVolumeSetButton;
    Engine::Ref<Quillmoor::ButtonBase> _deleteSaveButton;
    Engine::Ref<Engine::RectTransform> _doushitemoRoot;
    Engine::Ref<Quillmoor::ButtonBase> _doushitemoButton;
    Engine::Ref<Quillmoor::ButtonBase> _vibrationButton;
    Engine::Ref<Quillmoor::UiTextBase> _vibrationLabel;

    static void DeclareFields(Engine::FieldList<OptionPanel>& f);
};

}  // namespace Vornik
