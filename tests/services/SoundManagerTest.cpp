/*
 * Drives the sound manager on a silent audio device, one frame at a time, and reads the results
 * off its audio sources. Short sine clips are written once for the suite and mounted as content;
 * each test then sets up assets, save data and the manager anew. The manager has a child object
 * for each of the three channels, music, effects and voice, and adds sources to it as sounds need
 * them. Tests start sounds, step a stretch of game time, and check which sources exist, what they
 * hold and how loud they are. Many of the checks rest on the clip lengths chosen in SoundContent.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "EngineFixture.h"
#include "assets/AssetManager.h"
#include "core/GlobalDataManager.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioLowPassFilter.h"
#include "engine/audio/AudioSource.h"
#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "engine/platform/EngineSetup.h"
#include "engine/tween/Tweens.h"
#include "services/SoundManager.h"

using namespace Quillmoor;
using Engine::AudioSource;
using Engine::GameObject;
using Engine::World;

namespace {

namespace fs = std::filesystem;

constexpr float kDt = 1.0f / 60.0f;

// A short sine written with libsndfile; the content is only there to be decoded.
void WriteClip(const fs::path& file, double seconds) {
    fs::create_directories(file.parent_path());
    SF_INFO info{};
    info.channels = 1;
    // A low rate keeps the files small: a clip of 0.25 seconds is 2000 frames.
    info.samplerate = 8000;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(file.c_str(), SFM_WRITE, &info);
    // A failed assertion only leaves this helper and marks the test as failed; it does not stop
    // the caller.
    ASSERT_NE(f, nullptr) << file;
    auto frames = static_cast<sf_count_t>(std::lround(seconds * info.samplerate));
    std::vector<float> data(static_cast<std::size_t>(frames));
    for (sf_count_t i = 0; i < frames; ++i) data[static_cast<std::size_t>(i)] = 0.3f * std::sin(0.3f * i);
    // Counts in frames, not samples; with one channel the two are the same.
    ASSERT_EQ(sf_writef_float(f, data.data(), frames), frames);
    sf_close(f);
}

// The sounds every case can use, in a scratch content folder mounted over the game's.
class SoundContent {
public:
    // The lengths matter to the tests: the voices last half a second, Title one second and Wind01
    // two, so a wait can be chosen to end one clip and not another. The files are written before
    // the folder is mounted.
    SoundContent() {
        _root = fs::temp_directory_path() / ("vornik-sound-" + std::to_string(::getpid()));
        WriteClip(_root / "Sounds/Bgm/Wind01.wav", 2.0);
        WriteClip(_root / "Sounds/Bgm/Title.wav", 1.0);
        WriteClip(_root / "Sounds/Se/Kawara01.wav", 0.25);
        WriteClip(_root / "Sounds/Se/Click.wav", 0.1);
        WriteClip(_root / "Sounds/Voice/1001.wav", 0.5);
        WriteClip(_root / "Sounds/Voice/1002.wav", 0.5);
        Engine::Resources::Mount(_root.string());
    }
    // Lies inside the scratch folder, so it goes away with the clips.
    fs::path saveDir() const { return _root / "save"; }
    ~SoundContent() {
        // Unmounted and dropped from the cache before the files are deleted, so later suites find
        // the game's own sounds again.
        Engine::Resources::Unmount(_root.string());
        Engine::Resources::Clear();
        // The overload with an error code does not throw on a failed removal, which in a
        // destructor would end the program.
        std::error_code ec;
        fs::remove_all(_root, ec);
    }

private:
    fs::path _root;
};

// Brings up a fresh manager for each test and offers helpers to step time and to look into a
// channel. The list of started sounds is filled by the manager's onPlay callback.
class SoundManagerTest : public TestSupport::EngineFixture {
protected:
    static void SetUpTestSuite() {
        Engine::EngineSetup::RegisterAll();
        // Made once, since writing the clips for every test would be wasted work; the tests only
        // read them.
        content = new SoundContent();
    }
    static void TearDownTestSuite() {
        delete content;
        content = nullptr;
    }

    void SetUp() override {
        // Any device still open from an earlier test is shut and silence is chosen before the
        // engine comes up, so no test needs sound hardware.
        Engine::AudioDevice::Shutdown();
        Engine::AudioDevice::SetSilent(true);
        EngineFixture::SetUp();
        // The services the sound manager stands on, brought up in the game's order.
        AssetManager::CreateObject(nullptr);
        saveData = GlobalDataManager::CreateObject(nullptr)->GetComponent<GlobalDataManager>();
        saveData->Setup(content->saveDir());
        // The tests share one save folder, so volumes stored by one would otherwise be taken over
        // by the next. This has to come before the manager's Setup, which reads them.
        saveData->DeleteAllData();
        GameObject* o = SoundManager::CreateObject(nullptr);
        sound = o->GetComponent<SoundManager>();
        sound->Setup();
        sound->onPlay = [this](AudioType type, const std::string& name) { started.emplace_back(type, name); };
    }
    void TearDown() override {
        // The engine's objects go first, while the device their sources play on is still there.
        EngineFixture::TearDown();
        Engine::AudioDevice::Shutdown();
        Engine::AudioDevice::SetSilent(false);
    }

    static void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) World::Get().Step(kDt);
    }
    // Rounds to whole frames of a sixtieth: 0.55 seconds become 33 steps.
    static void Seconds(float s) { Frame(static_cast<int>(std::lround(s / kDt))); }

    // Null when there is no child of that name; Sources uses the result unchecked, so it may only
    // be called after Setup and with one of the three channel names.
    GameObject* Channel(const char* name) const {
        Engine::Transform* t = sound->transform()->Find(name);
        return t ? t->gameObject() : nullptr;
    }
    // The tests rely on the order of this list: a source added later comes behind the earlier
    // ones, so front and back tell old music from new.
    std::vector<AudioSource*> Sources(const char* channel) const {
        std::vector<AudioSource*> out;
        Channel(channel)->GetComponents<AudioSource>(out);
        return out;
    }

    // Static because a new fixture object is made for each test while the clips stay for the whole
    // suite.
    static inline SoundContent* content = nullptr;
    GlobalDataManager* saveData = nullptr;
    SoundManager* sound = nullptr;
    // What onPlay reported, in order; a sound that did not really start must not appear here.
    std::vector<std::pair<AudioType, std::string>> started;
};

TEST_F(SoundManagerTest, SetupBuildsTheChannelObjectsWithIdleFiltersAndNoSources) {
    EXPECT_NE(sound->GetComponent<Engine::AudioListener>(), nullptr);
    ASSERT_EQ(sound->transform()->childCount(), 3);
    const char* names[] = {"Bgm", "Se", "Voice"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i]);
        Engine::Transform* t = sound->transform()->GetChild(i);
        EXPECT_EQ(t->gameObject()->name(), names[i]);
        EXPECT_EQ(t->localPosition(), Engine::Vector3::zero());
        EXPECT_EQ(t->localRotation(), Engine::Quaternion::identity());
        EXPECT_EQ(t->localScale(), Engine::Vector3::one());
        EXPECT_TRUE(Sources(names[i]).empty());
        auto* filter = t->gameObject()->GetComponent<Engine::AudioLowPassFilter>();
        ASSERT_NE(filter, nullptr);
        EXPECT_FALSE(filter->enabled());
    }
    // With nothing stored, each channel has its own default volume, and the later tests count on
    // these three numbers.
    EXPECT_FLOAT_EQ(sound->GetVolume(AudioType::Bgm), 0.7f);
    EXPECT_FLOAT_EQ(sound->GetVolume(AudioType::Se), 1.0f);
    EXPECT_FLOAT_EQ(sound->GetVolume(AudioType::Voice), 0.8f);
}

// A stored volume of 0 is a real setting and must not be taken for a missing one, so voice becomes
// 0 and not 0.8. Effects have nothing stored and keep their default of 1.
TEST_F(SoundManagerTest, SetupTakesTheStoredVolumesThatExist) {
    saveData->SetFloat("BgmVolume", 0.2f);
    saveData->SetFloat("VoiceVolume", 0.0f);
    // A second manager is needed, because the fixture's one ran its Setup before these values were
    // stored.
    auto* fresh = SoundManager::CreateObject(nullptr)->GetComponent<SoundManager>();
    fresh->Setup();
    EXPECT_FLOAT_EQ(fresh->GetVolume(AudioType::Bgm), 0.2f);
    EXPECT_FLOAT_EQ(fresh->GetVolume(AudioType::Se), 1.0f);
    EXPECT_FLOAT_EQ(fresh->GetVolume(AudioType::Voice), 0.0f);
    fresh->PlayBGM("Wind01", 0, true);
    Frame();
    std::vector<AudioSource*> music;
    fresh->transform()->Find("Bgm")->gameObject()->GetComponents<AudioSource>(music);
    ASSERT_EQ(music.size(), 1u);
    EXPECT_FLOAT_EQ(music[0]->volume(), 0.2f);
}

TEST_F(SoundManagerTest, VolumesReachTheChannelsSourcesAndUnknownChannelsAreRefused) {
    sound->PlaySE("Kawara01");
    sound->PlaySE("Click");
    sound->PlayVoice("1001");
    sound->SetVolume(AudioType::Se, 0.25f);
    sound->SetVolume(AudioType::Voice, 0.5f);
    for (AudioSource* s : Sources("Se")) EXPECT_FLOAT_EQ(s->volume(), 0.25f);
    for (AudioSource* s : Sources("Voice")) EXPECT_FLOAT_EQ(s->volume(), 0.5f);
    EXPECT_FLOAT_EQ(sound->GetVolume(AudioType::Se), 0.25f);

    // The valid channels are 0 to 2, so this is the first value past the end. Reading its volume
    // throws, while setting it is ignored, and the checks below show that no other channel
    // changed.
    auto bad = static_cast<AudioType>(3);
    EXPECT_THROW(sound->GetVolume(bad), std::invalid_argument);
    EXPECT_THROW(sound->GetVolume(static_cast<AudioType>(-1)), std::invalid_argument);
    EXPECT_NO_THROW(sound->SetVolume(bad, 0.1f));
    EXPECT_FLOAT_EQ(sound->GetVolume(AudioType::Bgm), 0.7f);
    EXPECT_FLOAT_EQ(sound->GetVolume(AudioType::Se), 0.25f);
    EXPECT_FLOAT_EQ(sound->GetVolume(AudioType::Voice), 0.5f);
}

TEST_F(SoundManagerTest, TheSameMusicAgainGoesOnUndisturbed) {
    sound->PlayBGM("Wind01", 0, true);
    Seconds(0.5f);
    float before = sound->GetBgmTime();
    EXPECT_GT(before, 0.4f);
    // Asking for the music already playing neither rewinds it nor adds a source, and it is not
    // reported as a new start.
    sound->PlayBGM("Wind01", 0, true);
    EXPECT_FLOAT_EQ(sound->GetBgmTime(), before);
    EXPECT_TRUE(Sources("Bgm").front()->isPlaying());
    EXPECT_EQ(Sources("Bgm").size(), 1u);
    EXPECT_EQ(started.size(), 1u);
    EXPECT_TRUE(sound->IsPlayingBgm("Wind01"));
    EXPECT_FALSE(sound->IsPlayingBgm("Title"));
}

TEST_F(SoundManagerTest, AnInstantStopKeepsTheSourceAndItsLoopingForTheNextMusic) {
    sound->PlayBGM("Wind01", 0, true);
    Frame();
    AudioSource* first = Sources("Bgm").front();
    // A stop with no fade takes the clip away but leaves the source in place, so the next music
    // reuses it.
    sound->StopBgm(0);
    EXPECT_FALSE(sound->IsPlayingBgm("Wind01"));
    EXPECT_EQ(first->clip(), nullptr);
    sound->PlayBGM("Title", 0, false);
    Frame();
    ASSERT_EQ(Sources("Bgm").size(), 1u);
    EXPECT_EQ(Sources("Bgm").front(), first);
    // Title was asked for without looping, but the reused source keeps the setting from the music
    // before.
    EXPECT_TRUE(first->loop());
    // Past the one-second clip: it loops on.
    Seconds(1.5f);
    EXPECT_TRUE(first->isPlaying());
    EXPECT_TRUE(sound->IsPlayingBgm("Title"));
}

TEST_F(SoundManagerTest, AFadedStopLetsTheOldMusicFadeWhileTheNextPlaysOnceOnANewSource) {
    sound->PlayBGM("Wind01", 0, true);
    Frame();
    AudioSource* old = Sources("Bgm").front();
    // The old music stops counting as current at once, though its source sounds on for three more
    // seconds. That is why the position reads 0 and the next music needs a second source.
    sound->StopBgm(3);
    EXPECT_FALSE(sound->IsPlayingBgm("Wind01"));
    EXPECT_FLOAT_EQ(sound->GetBgmTime(), 0.0f);
    sound->PlayBGM("Title", 0, false);
    ASSERT_EQ(Sources("Bgm").size(), 2u);
    AudioSource* next = Sources("Bgm").back();
    EXPECT_NE(next, old);
    // Unlike a source reused after an instant stop, a new one takes the looping that was asked
    // for.
    EXPECT_FALSE(next->loop());
    EXPECT_TRUE(sound->IsPlayingBgm("Title"));

    // Half of the three-second fade has passed, so the old music is between silence and 0.7, while
    // the one-second Title has already ended.
    Seconds(1.5f);
    EXPECT_TRUE(old->isPlaying());
    EXPECT_GT(old->volume(), 0.0f);
    EXPECT_LT(old->volume(), 0.7f);
    EXPECT_FALSE(next->isPlaying());  // one second, not looped
    EXPECT_TRUE(sound->IsPlayingBgm("Title"));  // ended, but not stopped
    Seconds(1.6f);
    // After 3.1 seconds in all the fade is over and the old source has been removed, not just
    // silenced.
    ASSERT_EQ(Sources("Bgm").size(), 1u);
    EXPECT_EQ(Sources("Bgm").front(), next);
}

TEST_F(SoundManagerTest, ACrossFadeBringsTheNewMusicUpAndTheOldDownThenDropsTheOld) {
    sound->PlayBGM("Wind01", 0, true);
    Frame();
    // With a fade time and music already playing, both sound at once on two sources, the outgoing
    // one first in the list.
    sound->PlayBGM("Title", 1.0f, true);
    ASSERT_EQ(Sources("Bgm").size(), 2u);
    AudioSource* old = Sources("Bgm")[0];
    AudioSource* next = Sources("Bgm")[1];
    EXPECT_EQ(started.back(), std::make_pair(AudioType::Bgm, std::string("Title")));
    Seconds(0.5f);
    EXPECT_GT(next->volume(), 0.0f);
    EXPECT_LT(next->volume(), 0.7f);
    EXPECT_GT(old->volume(), 0.0f);
    EXPECT_LT(old->volume(), 0.7f);
    Seconds(0.55f);
    // At 1.05 seconds the one-second cross-fade is done: the outgoing source is gone and the new
    // one has the full music volume.
    ASSERT_EQ(Sources("Bgm").size(), 1u);
    EXPECT_EQ(Sources("Bgm").front(), next);
    EXPECT_FLOAT_EQ(next->volume(), 0.7f);
    EXPECT_TRUE(sound->IsPlayingBgm("Title"));
}

TEST_F(SoundManagerTest, ANewCrossFadeFinishesTheOneStillRunning) {
    sound->PlayBGM("Wind01", 0, true);
    Frame();
    AudioSource* first = Sources("Bgm")[0];
    sound->PlayBGM("Title", 1.0f, true);
    Seconds(0.3f);
    AudioSource* second = Sources("Bgm")[1];
    // Wind01 is still audible on the outgoing source but no longer the current music, so this
    // counts as new music. The running cross-fade is finished first, which removes the first
    // source; Title becomes the outgoing one and Wind01 starts on another source.
    sound->PlayBGM("Wind01", 1.0f, true);
    Frame();
    auto sources = Sources("Bgm");
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_EQ(std::count(sources.begin(), sources.end(), first), 0);
    EXPECT_EQ(sources[0], second);
    EXPECT_EQ(sources[1]->clip()->name(), "Wind01");
    EXPECT_TRUE(sound->IsPlayingBgm("Wind01"));
}

TEST_F(SoundManagerTest, SettingTheMusicVolumeFinishesARunningFadeOutAtOnce) {
    sound->PlayBGM("Wind01", 0, true);
    Frame();
    sound->StopBgm(3);
    Seconds(0.5f);
    // Only half a second of the three-second fade has passed. Setting the volume ends the fade and
    // removes its source within a frame, so no more than the new volume is left to act on later
    // music.
    sound->SetVolume(AudioType::Bgm, 0.3f);
    Frame();
    EXPECT_TRUE(Sources("Bgm").empty());
    sound->PlayBGM("Title", 0, true);
    Frame();
    EXPECT_FLOAT_EQ(Sources("Bgm").front()->volume(), 0.3f);
}

// Safe to call in any state is not enough: none of these calls may add a source or claim that
// music is playing.
TEST_F(SoundManagerTest, WithoutMusicTheMusicControlsDoNothing) {
    sound->PauseBgm();
    sound->ResumeBgm();
    sound->StopBgm(0);
    sound->FadeOutBgmVolume(1);
    EXPECT_FLOAT_EQ(sound->GetBgmTime(), 0.0f);
    EXPECT_FALSE(sound->IsPlayingBgm(""));
    Frame();
    EXPECT_TRUE(Sources("Bgm").empty());
}

TEST_F(SoundManagerTest, PausedMusicStillCountsAndResumesWhereItWas) {
    sound->PlayBGM("Wind01", 0, true);
    Seconds(0.5f);
    sound->PauseBgm();
    float at = sound->GetBgmTime();
    Seconds(0.5f);
    EXPECT_TRUE(sound->IsPlayingBgm("Wind01"));
    EXPECT_FALSE(Sources("Bgm").front()->isPlaying());
    // The position stands still through half a second of stepping, although the paused music still
    // counts as the current one.
    EXPECT_FLOAT_EQ(sound->GetBgmTime(), at);
    sound->ResumeBgm();
    Seconds(0.25f);
    // The tolerance of 0.02 seconds is a little more than one frame.
    EXPECT_NEAR(sound->GetBgmTime(), at + 0.25f, 0.02f);
}

TEST_F(SoundManagerTest, FadingTheMusicVolumeKeepsItPlaying) {
    sound->PlayBGM("Wind01", 0, true);
    Frame();
    // Lowers the volume but keeps the music current and its source in place, unlike a stop with a
    // fade, which lets both go.
    sound->FadeOutBgmVolume(1.0f);
    Seconds(0.5f);
    AudioSource* music = Sources("Bgm").front();
    EXPECT_LT(music->volume(), 0.7f);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_EQ(Sources("Bgm").size(), 1u);

    // Started during a cross-fade, it first finishes the outgoing music.
    sound->PlayBGM("Title", 1.0f, true);
    Seconds(0.3f);
    ASSERT_EQ(Sources("Bgm").size(), 2u);
    sound->FadeOutBgmVolume(1.0f);
    Frame();
    // The cross-fade had 0.7 seconds left, yet one frame later only the incoming Title remains.
    ASSERT_EQ(Sources("Bgm").size(), 1u);
    EXPECT_EQ(Sources("Bgm")[0]->clip()->name(), "Title");
}

// Sources made ahead (before play) are the ones later sounds take: as many
// sounds at once as were reserved make no source of their own.
TEST_F(SoundManagerTest, ReservedSourcesWaitIdleAtTheChannelsVolumeAndAreTheOnesLaterSoundsTake) {
    sound->SetVolume(AudioType::Se, 0.5f);
    // Asks for three effect sources and one voice source; a spare for the music is made as well
    // without being asked for.
    sound->ReserveSources(3, 1);
    // A copy of the pointers, compared with the channel's list further down: equal lists mean that
    // the sounds took these very sources and no others were added.
    const auto effects = Sources("Se");
    ASSERT_EQ(effects.size(), 3u);
    ASSERT_EQ(Sources("Voice").size(), 1u);
    for (AudioSource* s : effects) {
        EXPECT_FALSE(s->isPlaying());
        EXPECT_FLOAT_EQ(s->volume(), 0.5f);
    }
    ASSERT_EQ(Sources("Bgm").size(), 1u) << "one for the next music";
    AudioSource* music = Sources("Bgm")[0];
    EXPECT_FALSE(music->isPlaying());
    EXPECT_TRUE(started.empty());
    // The numbers are totals to reach, not amounts to add, so repeating a reserve or asking for
    // less changes nothing.
    sound->ReserveSources(2, 1);
    EXPECT_EQ(Sources("Bgm").size(), 1u);
    EXPECT_EQ(Sources("Se").size(), 3u) << "a smaller reserve keeps what there is";

    for (int i = 0; i < 3; ++i) sound->PlaySE("Kawara01");
    sound->PlayVoice("1001");
    EXPECT_EQ(Sources("Se"), effects);
    EXPECT_EQ(Sources("Voice").size(), 1u);
    for (AudioSource* s : effects) EXPECT_TRUE(s->isPlaying());
    sound->PlaySE("Click");
    EXPECT_EQ(Sources("Se").size(), 4u) << "one more than reserved still plays";

    // The music takes the spare, looping as asked, at the music's volume.
    sound->PlayBGM("Title", 0.0f, false);
    ASSERT_EQ(Sources("Bgm").size(), 1u);
    EXPECT_EQ(Sources("Bgm")[0], music);
    EXPECT_TRUE(music->isPlaying());
    // The untouched spare takes the looping that was asked for, whereas a source reused after an
    // instant stop keeps its old setting.
    EXPECT_FALSE(music->loop());
    EXPECT_FLOAT_EQ(music->volume(), sound->GetVolume(AudioType::Bgm));
}

TEST_F(SoundManagerTest, EffectsSoundTogetherAndIdleSourcesAreReused) {
    for (int i = 0; i < 3; ++i) sound->PlaySE("Kawara01");
    auto sources = Sources("Se");
    ASSERT_EQ(sources.size(), 3u);
    auto record = AssetManager::instance()->GetAsset<Engine::AudioClip>("Sounds/Se/Kawara01");
    ASSERT_NE(record, nullptr);
    for (AudioSource* s : sources) {
        EXPECT_TRUE(s->isPlaying());
        // All three share the one clip held by the asset manager's record; playing a sound again
        // does not load it again.
        EXPECT_EQ(s->clip(), record->Get());
    }
    EXPECT_EQ(started.size(), 3u);

    // Twice the length of the quarter-second clip, so all three effects have ended.
    Seconds(0.5f);
    for (AudioSource* s : sources) EXPECT_FALSE(s->isPlaying());
    // An ended effect keeps its clip, so it still counts until reused or stopped.
    EXPECT_TRUE(sound->IsPlayingSE("Kawara01"));
    sound->PlaySE("Click");
    EXPECT_EQ(Sources("Se").size(), 3u);
    // The first idle source is taken. The other two still hold Kawara01, so that name goes on
    // counting as playing until StopSE clears their clips.
    EXPECT_EQ(sources[0]->clip()->name(), "Click");
    EXPECT_TRUE(sources[0]->isPlaying());
    EXPECT_TRUE(sound->IsPlayingSE("Kawara01"));
    sound->StopSE("Kawara01");
    EXPECT_FALSE(sound->IsPlayingSE("Kawara01"));
    EXPECT_TRUE(sound->IsPlayingSE("Click"));
    EXPECT_EQ(sources[1]->clip(), nullptr);
}

TEST_F(SoundManagerTest, EndOfPlayIsToldOnceInTheFirstFrameTheEffectNoLongerSounds) {
    int kawara = 0, click = 0;
    sound->PlaySE("Kawara01", [&] { ++kawara; });
    sound->PlaySE("Click", [&] { ++click; });
    // Three frames are 0.05 seconds, shorter than either clip, so nothing may have been reported
    // yet.
    Frame(3);
    EXPECT_EQ(kawara + click, 0);
    // Stopping counts as the end.
    sound->StopSE("Click");
    Frame();
    EXPECT_EQ(click, 1);
    EXPECT_EQ(kawara, 0);
    int frames = 1;
    // As long as the end has not been told, the source must still be sounding; together with the
    // check after the loop this pins the call to the first silent frame. The limit of 60 frames is
    // well above the clip's 15.
    while (kawara == 0 && frames < 60) {
        EXPECT_TRUE(Sources("Se")[0]->isPlaying());
        Frame();
        ++frames;
    }
    EXPECT_EQ(kawara, 1);
    EXPECT_FALSE(Sources("Se")[0]->isPlaying());
    // More frames must not repeat the calls: each notification is used up when it is made.
    Seconds(0.5f);
    EXPECT_EQ(kawara, 1);
    EXPECT_EQ(click, 1);
}

TEST_F(SoundManagerTest, ANotificationRegisteredFromANotificationWaitsForTheNextFrame) {
    std::vector<std::string> order;
    sound->PlaySE("Click", [&] {
        order.push_back("first");
        // Silent at once: no clip under that name.
        sound->PlaySE("Missing", [&] { order.push_back("second"); });
    });
    // Stopped before any frame has run, so the first notification is due in the very next one.
    sound->StopSE("Click");
    Frame();
    // The second effect is silent from the start and its notification would be due already, but
    // one registered while others are being made has to wait a frame. Without that rule, a
    // callback that keeps registering new ones could hold up a frame.
    EXPECT_EQ(order, std::vector<std::string>{"first"});
    Frame();
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
    Frame();
    EXPECT_EQ(order.size(), 2u);
}

TEST_F(SoundManagerTest, AMissingSoundTakesASourceThatStaysSilent) {
    sound->PlaySE("Missing");
    sound->PlayVoice("Missing");
    // The asset manager hands out a record for a failed load too, marked as an error, so callers
    // must check it and not only test for null.
    auto failed = AssetManager::instance()->GetAsset<Engine::AudioClip>("Sounds/Voice/Missing");
    ASSERT_NE(failed, nullptr);
    EXPECT_TRUE(failed->IsError());
    sound->PlayBGM("Missing", 0, true);
    // The missing effect still took a source, but with no clip, so it neither plays nor counts
    // under its name.
    ASSERT_EQ(Sources("Se").size(), 1u);
    EXPECT_EQ(Sources("Se")[0]->clip(), nullptr);
    EXPECT_FALSE(Sources("Se")[0]->isPlaying());
    EXPECT_FALSE(sound->IsPlayingVoice());
    ASSERT_EQ(Sources("Bgm").size(), 1u);
    EXPECT_FALSE(sound->IsPlayingSE("Missing"));
    // A silent source is free again for the next effect.
    sound->PlaySE("Click");
    EXPECT_EQ(Sources("Se").size(), 1u);
    EXPECT_TRUE(Sources("Se")[0]->isPlaying());
}

// A clip that cannot be loaded is named once in the log, however often it is
// asked for, and is never reported as started: the trace must not claim a
// sound the player did not hear.
TEST_F(SoundManagerTest, AMissingSoundIsWarnedOnceAndNotReportedAsStarted) {
    std::vector<std::string> warnings;
    // Both sinks write to local vectors by reference, so the trace is closed and this sink removed
    // by its token before the test ends.
    const int token = Engine::Log::AddSink([&](Engine::LogLevel level, std::string_view text) {
        if (level == Engine::LogLevel::Warning) warnings.emplace_back(text);
    });
    std::vector<nlohmann::json> trace;
    Engine::Trace::SetSink([&](const nlohmann::json& line) { trace.push_back(line); });

    // Three rounds over three missing names make nine requests, of which only the first for each
    // name may warn.
    for (int i = 0; i < 3; ++i) {
        sound->PlaySE("Missing");
        sound->PlayVoice("Gone");
        sound->PlayBGM("Absent", 0, true);
        Frame();
    }
    sound->PlaySE("Click");
    Engine::Trace::Close();
    Engine::Log::RemoveSink(token);

    auto count = [&](const std::string& needle) {
        return std::count_if(warnings.begin(), warnings.end(),
                             [&](const std::string& w) { return w.find(needle) != std::string::npos; });
    };
    EXPECT_EQ(count("Sounds/Se/Missing"), 1);
    EXPECT_EQ(count("Sounds/Voice/Gone"), 1);
    EXPECT_EQ(count("Sounds/Bgm/Absent"), 1);
    std::vector<std::string> traced;
    // The trace may carry other events too, so only the sound lines are compared.
    for (const auto& line : trace)
        if (line.value("event", "") == "sound") traced.push_back(line.value("name", ""));
    // Click, played last, shows that the trace and onPlay were working all along and left out only
    // the missing clips.
    EXPECT_EQ(traced, std::vector<std::string>{"Click"});
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].second, "Click");
}

TEST_F(SoundManagerTest, VoicesOverlapAndStopByNameOrAll) {
    sound->PlayVoice("1001");
    sound->PlayVoice("1002");
    ASSERT_EQ(Sources("Voice").size(), 2u);
    EXPECT_TRUE(sound->IsPlayingVoice("1001"));
    EXPECT_TRUE(sound->IsPlayingVoice("1002"));
    sound->StopVoice("1001");
    EXPECT_FALSE(sound->IsPlayingVoice("1001"));
    EXPECT_TRUE(sound->IsPlayingVoice());
    // Takes the source freed by stopping the same voice, so the channel stays at two.
    sound->PlayVoice("1001");
    EXPECT_EQ(Sources("Voice").size(), 2u);
    sound->StopVoiceAll();
    EXPECT_FALSE(sound->IsPlayingVoice());
    EXPECT_FALSE(sound->IsPlayingVoice("1001"));
    EXPECT_FALSE(sound->IsPlayingVoice("1002"));
    Seconds(1.0f);
    // Idle voice sources are kept for reuse, unlike the outgoing music source, which is removed
    // after its fade.
    EXPECT_EQ(Sources("Voice").size(), 2u);
    // Starts only: the stops in between leave no entry, and the voice played twice is listed
    // twice.
    std::vector<std::pair<AudioType, std::string>> expected = {
        {AudioType::Voice, "1001"}, {AudioType::Voice, "1002"}, {AudioType::Voice, "1001"}};
    EXPECT_EQ(started, expected);
}

TEST_F(SoundManagerTest, AVoiceHalvesTheMusicWhichComesBackOverASecond) {
    sound->PlayBGM("Wind01", 0, true);
    Frame();
    AudioSource* music = Sources("Bgm").front();
    EXPECT_FLOAT_EQ(music->volume(), 0.7f);
    sound->PlayVoice("1001");
    Frame();
    // Half of the music volume of 0.7, reached within a frame and not by a fade.
    EXPECT_FLOAT_EQ(music->volume(), 0.35f);
    Seconds(0.55f);  // the half-second voice has ended
    ASSERT_FALSE(sound->IsPlayingVoice());
    Seconds(0.3f);
    // The rise takes a second from the end of the voice, so here the music is somewhere between
    // 0.35 and 0.7.
    float rising = music->volume();
    EXPECT_GT(rising, 0.35f);
    EXPECT_LT(rising, 0.7f);
    // A new voice during the rise drops it at once.
    sound->PlayVoice("1002");
    Frame();
    EXPECT_FLOAT_EQ(music->volume(), 0.35f);
    Seconds(0.55f);
    ASSERT_FALSE(sound->IsPlayingVoice());
    // A little more than the second the rise takes, so the music is back at its full volume.
    Seconds(1.1f);
    EXPECT_FLOAT_EQ(music->volume(), 0.7f);
    // Once the music has recovered, a new volume applies in full, with no halving left over from
    // the voice.
    sound->SetVolume(AudioType::Bgm, 0.4f);
    Frame();
    EXPECT_FLOAT_EQ(music->volume(), 0.4f);
}

TEST_F(SoundManagerTest, LowPassFiltersSwitchPerChannel) {
    struct Case {
        AudioType type;
        const char* channel;
    };
    for (Case c : {Case{AudioType::Bgm, "Bgm"}, Case{AudioType::Se, "Se"}, Case{AudioType::Voice, "Voice"}}) {
        SCOPED_TRACE(c.channel);
        auto* filter = Channel(c.channel)->GetComponent<Engine::AudioLowPassFilter>();
        sound->SetLowPassFilter(c.type, 800.0f);
        EXPECT_TRUE(filter->enabled());
        EXPECT_FLOAT_EQ(filter->cutoffFrequency(), 800.0f);
        sound->ResetLowPassFilter(c.type);
        EXPECT_FALSE(filter->enabled());
        // Resetting switches the filter off and also puts its cutoff back, so the 800 set before
        // does not linger for the next use.
        EXPECT_FLOAT_EQ(filter->cutoffFrequency(), 22000.0f);
    }
    sound->PlaySE("Kawara01");
    sound->SetLowPassFilter(AudioType::Se, 500.0f);
    // The filter sits on the channel object and acts on its sources, including one that was
    // already playing when the filter was set.
    EXPECT_FLOAT_EQ(Sources("Se")[0]->effectiveLowPassCutoff(), 500.0f);
    // An unknown channel throws here, whereas SetVolume ignores it.
    EXPECT_THROW(sound->SetLowPassFilter(static_cast<AudioType>(7), 500.0f), std::invalid_argument);
    EXPECT_THROW(sound->ResetLowPassFilter(static_cast<AudioType>(7)), std::invalid_argument);
}

}  // namespace
