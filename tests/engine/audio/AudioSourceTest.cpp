/*
 * Drives an AudioSource on a silent device through play, pause, seek, loop, stop and filter
 * changes, then reads its state back. Each test begins with the fixture's stopped source holding a
 * half-second clip, and time moves only when the test steps the world. The expected positions
 * follow from the frames stepped, so a change to the frame length or the clip length shifts nearly
 * all the numbers below.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "EngineFixture.h"
#include "AudioTestUtil.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioLowPassFilter.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"

using namespace Engine;
using namespace AudioTest;

namespace {

// Sources on a device-less world; frames of 1/8 s keep positions exact.
class AudioSourceTest : public TestSupport::EngineFixture {
protected:
    // Four frames make exactly the 0.5 s clip, the sum most tests here rest on.
    static constexpr float kDt = 0.125f;

    // Device settings are static and outlive a test, so a device still open is shut down and
    // silent mode chosen before the source exists.
    void SetUp() override {
        AudioDevice::Shutdown();
        AudioDevice::SetSilent(true);
        EngineFixture::SetUp();
        clip = SineClip("Kawara01", 0.5);
        source = GameObject::Create("Se")->AddComponent<AudioSource>();
        source->SetClip(clip);
    }
    // The base tear-down runs first, while the device is still in place. Silent mode is then
    // switched off again so that later suites in the process don't inherit it.
    void TearDown() override {
        EngineFixture::TearDown();
        AudioDevice::Shutdown();
        AudioDevice::SetSilent(false);
    }
    static void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) World::Get().Step(kDt);
    }

    AudioClipPtr clip;
    // A plain pointer to the component on the "Se" object; the fixture doesn't delete it.
    AudioSource* source = nullptr;
};

TEST_F(AudioSourceTest, PlaysForTheClipLengthInRealTimeThenStops) {
    LogCapture log;
    // Slow motion must not stretch sounds: they follow real time.
    Time::SetTimeScale(0.2f);
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    EXPECT_FLOAT_EQ(source->time(), 0.0f);
    // Three frames reach 0.375 of 0.5 s. The fourth lands exactly on the end, which already counts
    // as finished and rewinds to 0. If the time scale applied, three frames would show only 0.075.
    Frame(3);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_FLOAT_EQ(source->time(), 0.375f);
    Frame();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_FLOAT_EQ(source->time(), 0.0f);
    Frame(2);
    EXPECT_FALSE(source->isPlaying());

    auto* other = GameObject::Create("Voice")->AddComponent<AudioSource>();
    other->SetClip(clip);
    other->Play();
    // Two sources have played by now, yet the notice is logged once.
    EXPECT_EQ(CountContaining(log, LogLevel::Info, "No audio device: running silent"), 1);
    EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0);
}

TEST_F(AudioSourceTest, PauseKeepsThePositionAndUnPauseResumesFromIt) {
    source->Play();
    Frame(2);
    source->Pause();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(source->isPaused());
    // Five frames are 0.625 s, longer than the clip, so an advance during the pause could not go
    // unnoticed.
    Frame(5);
    EXPECT_FLOAT_EQ(source->time(), 0.25f);
    source->UnPause();
    EXPECT_TRUE(source->isPlaying());
    Frame();
    EXPECT_FLOAT_EQ(source->time(), 0.375f);
    Frame();
    // Reaching the end clears both states, so the source is stopped rather than paused and the
    // next UnPause has nothing to resume.
    EXPECT_FALSE(source->isPlaying());
    EXPECT_FALSE(source->isPaused());

    // Resuming what is not paused changes nothing.
    source->UnPause();
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, StopRewindsAndPlayStartsOver) {
    source->Play();
    Frame(2);
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_FLOAT_EQ(source->time(), 0.0f);
    Frame(2);
    EXPECT_FLOAT_EQ(source->time(), 0.0f);

    source->Play();
    Frame();
    EXPECT_FLOAT_EQ(source->time(), 0.125f);
    // Play on a playing or paused source restarts it.
    source->Pause();
    // The pause was at 0.125, so a time of 0 tells a restart from a resume.
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    EXPECT_FLOAT_EQ(source->time(), 0.0f);
}

TEST_F(AudioSourceTest, ALoopKeepsPlayingAndWrapsItsTime) {
    source->SetLoop(true);
    source->Play();
    // 0.625 s is one lap of 0.5 plus 0.125.
    Frame(5);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_FLOAT_EQ(source->time(), 0.125f);
    // A long hitch wraps as many times as it spans.
    World::Get().Step(1.3f);
    EXPECT_TRUE(source->isPlaying());
    // 0.125 + 1.3 = 1.425, and two laps of 0.5 less is 0.425. The tolerance is there because 1.3
    // has no exact binary form.
    EXPECT_NEAR(source->time(), 0.425f, 1e-5f);
    // Looping can be turned off mid-play; the clip then ends at its end.
    source->SetLoop(false);
    // One frame from 0.425 would reach 0.55, past the end, so the source stops instead of
    // wrapping.
    Frame();
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, PitchScalesTheAdvance) {
    source->SetPitch(2.0f);
    source->Play();
    // At pitch 2 a frame of 0.125 s covers 0.25 s of the clip, so two frames reach its end.
    Frame();
    EXPECT_FLOAT_EQ(source->time(), 0.25f);
    Frame();
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, SeekingMovesThePositionWithinTheClip) {
    source->Play();
    source->SetTime(0.25f);
    Frame();
    EXPECT_FLOAT_EQ(source->time(), 0.375f);
    source->SetTime(5.0f);  // past the end of a clip that is not looped
    // No frame has passed since the seek: SetTime itself ends the playback.
    EXPECT_FALSE(source->isPlaying());

    // A time set while stopped is where the next play starts.
    source->SetTime(0.375f);
    source->Play();
    EXPECT_FLOAT_EQ(source->time(), 0.375f);
    // 0.375 + 0.125 reaches the end in one frame; a start from 0 would still be playing.
    Frame();
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, VolumesAreClampedToTheUnitRange) {
    struct Case {
        float in, out;
    };
    // NaN is a case of its own because its comparisons are false, so a plain range check can let
    // it through. It has to come out as 0.
    for (Case c : {Case{-0.5f, 0.0f}, Case{0.35f, 0.35f}, Case{1.7f, 1.0f},
                   Case{std::numeric_limits<float>::quiet_NaN(), 0.0f}}) {
        SCOPED_TRACE(c.in);
        source->SetVolume(c.in);
        EXPECT_FLOAT_EQ(source->volume(), c.out);
        AudioListener::SetVolume(c.in);
        EXPECT_FLOAT_EQ(AudioListener::volume(), c.out);
    }
    // The listener's volume is static, so it is put back to full for the tests that follow.
    AudioListener::SetVolume(1.0f);
}

TEST_F(AudioSourceTest, ChangingTheClipStopsAndNoClipPlaysNothing) {
    source->Play();
    Frame();
    source->SetClip(clip);  // the same clip: no change
    EXPECT_TRUE(source->isPlaying());
    source->SetClip(SineClip("Kawara02", 1.0));
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->clip()->name(), "Kawara02");

    source->SetClip(nullptr);
    // Play without a clip is harmless: the source simply stays stopped, in the next frame too.
    source->Play();
    EXPECT_FALSE(source->isPlaying());
    Frame();
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, DisablingOrDestroyingAPlayingSourceStopsIt) {
    source->Play();
    source->SetEnabled(false);
    EXPECT_FALSE(source->isPlaying());
    {
        // The capture opens after the disabling, so the one warning belongs to the Play refused on
        // a disabled source.
        LogCapture log;
        source->Play();
        EXPECT_FALSE(source->isPlaying());
        EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    }
    source->SetEnabled(true);
    source->Play();
    // The component itself stays enabled here; its object going inactive is enough to stop it.
    source->gameObject()->SetActive(false);
    EXPECT_FALSE(source->isPlaying());

    // Sources destroyed while playing leave nothing behind for the frame pass.
    for (int i = 0; i < 20; ++i) {
        auto* s = GameObject::Create("Voice")->AddComponent<AudioSource>();
        s->SetClip(clip);
        s->Play();
        // Odd rounds destroy the whole object, even rounds remove just the component at once, so
        // ten sources leave each way while playing.
        if (i % 2) Object::Destroy(s->gameObject());
        else Object::DestroyImmediate(s);
    }
    // No expectation follows: the frames only have to run without reaching a destroyed source.
    Frame(5);
}

TEST_F(AudioSourceTest, LowPassCombinesTheSourceFilterWithFiltersOnItsObject) {
    EXPECT_FALSE(source->lowPassEnabled());
    // A cutoff of 0 means that no filter applies, not a filter at 0 Hz.
    EXPECT_FLOAT_EQ(source->effectiveLowPassCutoff(), 0.0f);
    source->SetLowPass(1200.0f);
    EXPECT_TRUE(source->lowPassEnabled());
    EXPECT_FLOAT_EQ(source->effectiveLowPassCutoff(), 1200.0f);

    auto* filter = source->gameObject()->AddComponent<AudioLowPassFilter>();
    filter->SetCutoffFrequency(500.0f);
    // The lowest cutoff in force wins: 500 beats 1200, then 1200 beats 4000. Once the source's own
    // filter is reset, 4000 is the only one left.
    EXPECT_FLOAT_EQ(source->effectiveLowPassCutoff(), 500.0f);
    filter->SetCutoffFrequency(4000.0f);
    EXPECT_FLOAT_EQ(source->effectiveLowPassCutoff(), 1200.0f);
    source->ResetLowPass();
    EXPECT_FLOAT_EQ(source->effectiveLowPassCutoff(), 4000.0f);
    filter->SetEnabled(false);
    EXPECT_FLOAT_EQ(source->effectiveLowPassCutoff(), 0.0f);

    filter->SetCutoffFrequency(1e6f);
    // Cutoffs are clamped on setting: 1e6 comes back as kNoLowPassCutoff, and -3 on the source as
    // 10.
    EXPECT_FLOAT_EQ(filter->cutoffFrequency(), AudioSource::kNoLowPassCutoff);
    source->SetLowPass(-3.0f);
    EXPECT_FLOAT_EQ(source->lowPassCutoff(), 10.0f);
}

// The game pauses its sound with its clock: what plays stops where it is and
// goes on from there; what was paused or stopped meanwhile stays so, and a
// sound started during the pause (the pause sheet's button) plays.
TEST_F(AudioSourceTest, TheDevicesPauseHoldsWhatPlaysAndResumesOnlyThat) {
    auto make = [this](const char* name) {
        auto* s = GameObject::Create(name)->AddComponent<AudioSource>();
        s->SetClip(clip);
        return s;
    };
    AudioSource* pausedBefore = make("PausedBefore");
    AudioSource* stoppedDuring = make("StoppedDuring");
    pausedBefore->Play();
    Frame();
    pausedBefore->Pause();
    source->Play();
    stoppedDuring->Play();
    // pausedBefore is already held, so only the other two advance, to 0.125.
    Frame();
    ASSERT_FLOAT_EQ(source->time(), 0.125f);

    AudioDevice::SetPaused(true);
    EXPECT_TRUE(AudioDevice::paused());
    EXPECT_TRUE(source->isPaused());
    // Stopping a held source takes it out of what the device resumes later.
    stoppedDuring->Stop();
    AudioSource* button = make("Button");
    button->Play();
    Frame(2);
    EXPECT_FLOAT_EQ(source->time(), 0.125f);
    EXPECT_FLOAT_EQ(button->time(), 0.25f);

    AudioDevice::SetPaused(false);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_TRUE(pausedBefore->isPaused()) << "paused by the game, not by the pause";
    EXPECT_FALSE(stoppedDuring->isPlaying());
    EXPECT_FALSE(stoppedDuring->isPaused());
    // One frame on from the held 0.125 gives 0.25; the two frames stepped during the pause left no
    // trace.
    Frame();
    EXPECT_FLOAT_EQ(source->time(), 0.25f);
}

}  // namespace
