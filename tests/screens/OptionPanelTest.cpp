/*
 * Runs the options sheet against a live sound manager and save store. Make() creates the sheet and
 * calls Setup(), which stops the music and copies the current volumes into the sliders. From there
 * a slider move reaches the sound manager directly, while the save file changes only when the
 * sheet closes. Checks on stored values therefore open a second SaveStore on the same folder,
 * which shows what is on disk rather than what the running game holds in memory.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SmallPanelFixture.h"
#include "engine/audio/AudioSource.h"
#include "engine/save/SaveStore.h"
#include "engine/ui/EventSystem.h"
#include "screens/OptionPanel.h"
#include "ui/DialogPanel.h"
#include "ui/TextData.h"

using namespace ScreenTests;
using Quillmoor::AudioType;
using Vornik::OptionPanel;

namespace {

// The options sheet from the game's template over the title's music, as the
// title opens it: created and set up, never opened.
class OptionPanelTest : public SmallPanelFixture {
protected:
    void SetUp() override {
        SmallPanelFixture::SetUp();
        // Music has to be playing before a sheet exists, or the checks that Setup() stops it and
        // that closing brings it back would prove nothing.
        sound->PlayBGM("Wind01", 0.0f, true);
        Frame();
    }
    OptionPanel* Make() {
        OptionPanel* made = CreatePanel<OptionPanel>();
        // EXPECT instead of ASSERT, because a failing ASSERT returns without a value and cannot be
        // used in a function that returns a pointer. Callers assert on the result themselves.
        EXPECT_NE(made, nullptr);
        if (made) made->Setup();
        Frame();
        return made;
    }
    // Effect sources still sounding the clip `name`.
    int SoundingSe(const std::string& name) const {
        // The effect sources sit together on one child object, so two layered copies of a clip
        // count as 2 here.
        std::vector<Engine::AudioSource*> sources;
        sound->transform()->Find("Se")->gameObject()->GetComponents<Engine::AudioSource>(sources);
        int n = 0;
        for (auto* s : sources)
            if (s->isPlaying() && s->clip() && s->clip()->name() == name) ++n;
        return n;
    }
};

TEST_F(OptionPanelTest, SetupSilencesTheMusicFillsTheSlidersAndHidesTheDoushitemoArea) {
    // Three different volumes, so a slider tied to the wrong channel fails.
    sound->SetVolume(AudioType::Bgm, 0.4f);
    sound->SetVolume(AudioType::Se, 0.6f);
    sound->SetVolume(AudioType::Voice, 0.2f);
    OptionPanel* panel = Make();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(sound->IsPlayingBgm("Wind01"));
    EXPECT_FLOAT_EQ(panel->bgmVolumeSlider()->value(), 0.4f);
    EXPECT_FLOAT_EQ(panel->seVolumeSlider()->value(), 0.6f);
    EXPECT_FLOAT_EQ(panel->voiceVolumeSlider()->value(), 0.2f);
    EXPECT_FALSE(panel->doushitemoRoot()->gameObject()->activeSelf());
    EXPECT_TRUE(panel->gameObject()->activeSelf()) << "the sheet shows from its creation on";
}

TEST_F(OptionPanelTest, ASliderIsHeardAtOnceAndStoredOnlyWhenTheSheetCloses) {
    // An old value in the file, to be told apart from the live 0.5 that the tap sets below.
    save->SetFloat("BgmVolume", 0.7f);
    OptionPanel* panel = Make();
    ASSERT_NE(panel, nullptr);
    // A press in the middle of the music slider's track.
    auto* track = dynamic_cast<const Engine::RectTransform*>(panel->bgmVolumeSlider()->handleRect()->parent());
    ASSERT_NE(track, nullptr);
    Tap(Engine::UI::EventSystem::ScreenPointOf(track));
    Frame();
    // The tap's value comes from a screen position, hence the tolerance; the sliders set by code
    // are compared exactly.
    EXPECT_NEAR(panel->bgmVolumeSlider()->value(), 0.5f, 0.01f);
    EXPECT_NEAR(sound->GetVolume(AudioType::Bgm), 0.5f, 0.01f);
    panel->seVolumeSlider()->SetValue(0.25f);
    panel->voiceVolumeSlider()->SetValue(0.0f);
    EXPECT_FLOAT_EQ(sound->GetVolume(AudioType::Se), 0.25f);
    EXPECT_FLOAT_EQ(sound->GetVolume(AudioType::Voice), 0.0f);
    EXPECT_FLOAT_EQ(Engine::SaveStore(saveDir).GetFloat("BgmVolume"), 0.7f);
    EXPECT_FALSE(Engine::SaveStore(saveDir).HasKey("SeVolume"));

    int closed = 0;
    panel->onClose = [&] { ++closed; };
    // A raw pointer could not be tested after destruction; the Ref turns false once the object is
    // gone. The manager forgets the panel at once, the object itself is checked a frame later.
    const Engine::Ref<OptionPanel> held = panel;
    Click(RectOf(panel->closeButton()));
    EXPECT_EQ(closed, 1);
    // What the next run reads back from the file.
    Engine::SaveStore stored(saveDir);
    EXPECT_NEAR(stored.GetFloat("BgmVolume"), 0.5f, 0.01f);
    EXPECT_FLOAT_EQ(stored.GetFloat("SeVolume"), 0.25f);
    EXPECT_FLOAT_EQ(stored.GetFloat("VoiceVolume"), 0.0f);
    // The title's music comes back, and the sheet is gone.
    EXPECT_TRUE(sound->IsPlayingBgm("Wind01"));
    EXPECT_EQ(ui->GetPanel<OptionPanel>(), nullptr);
    Frame();
    EXPECT_FALSE(held);
}

TEST_F(OptionPanelTest, TheDefaultButtonGivesTheDefaultVolumes) {
    OptionPanel* panel = Make();
    ASSERT_NE(panel, nullptr);
    // Away from the defaults on each slider, so the button has to change both the slider and the
    // sound manager for all three.
    panel->bgmVolumeSlider()->SetValue(0.1f);
    panel->seVolumeSlider()->SetValue(0.1f);
    panel->voiceVolumeSlider()->SetValue(0.1f);
    ClickAndSettle(RectOf(panel->defaultVolumeSetButton()));
    EXPECT_FLOAT_EQ(panel->bgmVolumeSlider()->value(), 0.7f);
    EXPECT_FLOAT_EQ(panel->seVolumeSlider()->value(), 1.0f);
    EXPECT_FLOAT_EQ(panel->voiceVolumeSlider()->value(), 0.8f);
    EXPECT_FLOAT_EQ(sound->GetVolume(AudioType::Bgm), 0.7f);
    EXPECT_FLOAT_EQ(sound->GetVolume(AudioType::Se), 1.0f);
    EXPECT_FLOAT_EQ(sound->GetVolume(AudioType::Voice), 0.8f);
}

TEST_F(OptionPanelTest, TheEffectAndVoiceTestsRestartRatherThanLayer) {
    OptionPanel* panel = Make();
    ASSERT_NE(panel, nullptr);
    // Two presses in one frame: the second finds the first still sounding.
    panel->seButton()->onClick().Invoke();
    panel->seButton()->onClick().Invoke();
    panel->voiceButton()->onClick().Invoke();
    panel->voiceButton()->onClick().Invoke();
    Frame();
    // Two plays were requested but one source still sounds the clip, so the second press stopped
    // the first.
    EXPECT_EQ(SoundCount(AudioType::Se, "Kawara01"), 2);
    EXPECT_EQ(SoundingSe("Kawara01"), 1);
    EXPECT_EQ(SoundCount(AudioType::Voice, "1001"), 2);
    EXPECT_TRUE(sound->IsPlayingVoice("1001"));
    // IsPlayingVoice() would also be true with two layered copies, so the playing sources are
    // counted.
    std::vector<Engine::AudioSource*> voices;
    sound->transform()->Find("Voice")->gameObject()->GetComponents<Engine::AudioSource>(voices);
    int sounding = 0;
    for (auto* s : voices) sounding += s->isPlaying() ? 1 : 0;
    EXPECT_EQ(sounding, 1);
}

TEST_F(OptionPanelTest, TheMusicTestToggles) {
    OptionPanel* panel = Make();
    ASSERT_NE(panel, nullptr);
    ClickAndSettle(RectOf(panel->bgmButton()));
    EXPECT_TRUE(sound->IsPlayingBgm(OptionPanel::kTestBgmName));
    ClickAndSettle(RectOf(panel->bgmButton()));
    EXPECT_FALSE(sound->IsPlayingBgm(OptionPanel::kTestBgmName));
}

TEST_F(OptionPanelTest, TheResetButtonIsPressableOnlyWhileSurvivalIsOpen) {
    struct Case {
        const char* name;
        int stored;  // -1: no key, else the stored bool
        bool pressable;
    };
    // The order matters: the cases share one save store, and "no key" can only be tested before
    // the first SetBool. The last case leaves the mode open, which the click after the loop
    // depends on.
    for (const Case& c : {Case{"no key", -1, false}, Case{"locked", 0, false}, Case{"open", 1, true}}) {
        SCOPED_TRACE(c.name);
        if (c.stored >= 0) save->SetBool("isOpenSurvival", c.stored == 1);
        OptionPanel* panel = Make();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->deleteSaveButton()->interactable(), c.pressable);
        // Each case needs a new sheet, so that its Setup() meets the value just stored.
        ui->DestroyPanel(panel);
        Frame();
    }

    OptionPanel* panel = Make();
    ClickAndSettle(RectOf(panel->deleteSaveButton()));
    // The press locks the mode on disk and greys the button on the same sheet, without a new
    // Setup().
    EXPECT_FALSE(Engine::SaveStore(saveDir).GetBool("isOpenSurvival"));
    EXPECT_FALSE(panel->deleteSaveButton()->interactable());
}

TEST_F(OptionPanelTest, TheDevelopmentNoticeIsAOneButtonDialogThatClosesItself) {
    OptionPanel* panel = Make();
    ASSERT_NE(panel, nullptr);
    panel->OnClickDevelopment();
    auto* dialog = ui->GetPanel<Quillmoor::DialogPanel>();
    ASSERT_NE(dialog, nullptr);
    // The dialog hangs on the main canvas, not under the options sheet, and closing it leaves the
    // sheet in place.
    EXPECT_EQ(dialog->transform()->parent(), ui->mainCanvas()->transform());
    EXPECT_EQ(dialog->title()->text(), Quillmoor::TextData::Get("Option.DevelopmentTitle"));
    EXPECT_EQ(dialog->message()->text(), Quillmoor::TextData::Get("Option.DevelopmentMessage"));
    EXPECT_EQ(dialog->centerButtonCaption()->text(), Quillmoor::TextData::Get("System.Close"));
    EXPECT_FALSE(dialog->leftButton()->gameObject()->activeSelf());
    EXPECT_FALSE(dialog->rightButton()->gameObject()->activeSelf());
    Frame();
    Click(RectOf(dialog->centerButton()));
    EXPECT_EQ(ui->GetPanel<Quillmoor::DialogPanel>(), nullptr);
    EXPECT_NE(ui->GetPanel<OptionPanel>(), nullptr);
}

}  // namespace
