#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "AudioTestUtil.h"
#include "EngineFixture.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"

using namespace Engine;
using namespace AudioTest;

namespace {

// Root mean square of 16-bit samples, as a fraction of full scale.
double Rms(const std::vector<std::int16_t>& samples) {
    if (samples.empty()) return 0.0;
    double sum = 0.0;
    for (std::int16_t v : samples) sum += (v / 32768.0) * (v / 32768.0);
    return std::sqrt(sum / static_cast<double>(samples.size()));
}

// A real device that writes its mix to a file (OpenAL's wave backend). It
// mixes in real time, so this only checks that the output goes where it was
// sent; what the device does with the sound is checked on the on-demand
// device below. OpenAL takes its settings once per process: this suite comes
// first in the file.
class AudioWaveOutputTest : public TestSupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        AudioDevice::Shutdown();
        AudioDevice::SetSilent(false);
        AudioDevice::SetRenderOnDemand(0);
        AudioDevice::SetWaveOutput(dir.File("mix.wav"));
        if (!AudioDevice::Open())
            GTEST_SKIP() << "OpenAL could not open its wave backend here (another OpenAL user in this process may "
                            "have fixed its settings first)";
    }
    void TearDown() override {
        EngineFixture::TearDown();
        AudioDevice::Shutdown();
        AudioDevice::SetWaveOutput("");
    }

    TempDir dir;
};

TEST_F(AudioWaveOutputTest, TheMixGoesToTheWaveFile) {
    auto* source = GameObject::Create("Bgm")->AddComponent<AudioSource>();
    source->SetClip(SineClip("Wind01", 0.25, 22050, 440.0, 0.8));
    source->Play();
    ASSERT_TRUE(source->isPlaying());
    AudioDevice::Shutdown();

    SF_INFO info{};
    SNDFILE* f = sf_open(dir.File("mix.wav").c_str(), SFM_READ, &info);
    ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
    sf_close(f);
    EXPECT_GT(info.samplerate, 0);
    EXPECT_GE(info.channels, 1);
}

// The device's real voices, mixed on the test's clock: the same behaviour as
// on speakers, without waiting for it.
class AudioOnDemandTest : public TestSupport::EngineFixture {
protected:
    static constexpr int kRate = 22050;

    void SetUp() override {
        EngineFixture::SetUp();
        AudioDevice::Shutdown();
        AudioDevice::SetSilent(false);
        AudioDevice::SetRenderOnDemand(kRate);
        if (!AudioDevice::Open()) GTEST_SKIP() << "this OpenAL has no loopback device";
    }
    void TearDown() override {
        EngineFixture::TearDown();
        AudioDevice::Shutdown();
        AudioDevice::SetRenderOnDemand(0);
    }
    // The device mixes `seconds`, then a frame of the same length passes.
    static std::vector<std::int16_t> Play(float seconds) {
        std::vector<std::int16_t> mix = AudioDevice::Render(seconds);
        World::Get().Step(seconds);
        return mix;
    }
};

TEST_F(AudioOnDemandTest, LoopsAndEndsHappenOnTheDevice) {
    GameObject::Create("Listener")->AddComponent<AudioListener>();
    auto* source = GameObject::Create("Bgm")->AddComponent<AudioSource>();
    source->SetClip(SineClip("Wind01", 0.25, 22050, 440.0, 0.8));
    source->SetLoop(true);
    source->Play();
    ASSERT_TRUE(source->isPlaying());
    std::vector<std::int16_t> mix = Play(0.4f);
    ASSERT_EQ(mix.size(), static_cast<std::size_t>(0.4 * kRate) * 2);
    EXPECT_GT(Rms(mix), 0.05) << "the loop is heard";
    EXPECT_TRUE(source->isPlaying());  // looped on the device

    // A clip that is not looped ends on the device and the frame pass sees it.
    auto* once = GameObject::Create("Se")->AddComponent<AudioSource>();
    once->SetClip(SineClip("Kawara01", 0.05));
    once->Play();
    Play(0.3f);
    EXPECT_FALSE(once->isPlaying());
    EXPECT_FLOAT_EQ(once->time(), 0.0f);

    // Stopped, the loop is no longer heard (after the mixer's short fade).
    source->Stop();
    std::vector<std::int16_t> after = Play(0.1f);
    EXPECT_LT(Rms(std::vector<std::int16_t>(after.begin() + static_cast<std::ptrdiff_t>(after.size() / 2), after.end())),
              1e-3);

    // Closing the device leaves a playing source going silently.
    source->Play();
    Play(0.1f);
    AudioDevice::Shutdown();
    EXPECT_TRUE(source->isPlaying());
    float at = source->time();
    World::Get().Step(0.1f);
    EXPECT_NEAR(source->time(), std::fmod(at + 0.1f, 0.25f), 1e-4f);
    EXPECT_TRUE(AudioDevice::Render(0.1f).empty()) << "nothing mixes without a device";
}

TEST_F(AudioOnDemandTest, VoicesOfStoppedAndDestroyedSourcesAreReused) {
    // Far more sources than the device has voices, one after another: each
    // must hand its voice back when it stops or goes away.
    LogCapture log;
    AudioClipPtr clip = SineClip("Kawara01", 1.0);
    for (int i = 0; i < 600; ++i) {
        auto* s = GameObject::Create("Se")->AddComponent<AudioSource>();
        s->SetClip(clip);
        s->Play();
        ASSERT_TRUE(s->isPlaying());
        if (i % 3 == 0) s->Stop();
        else if (i % 3 == 1) Object::DestroyImmediate(s->gameObject());
        else Object::Destroy(s->gameObject());
        if (i % 50 == 0) Play(0.01f);
    }
    Play(0.01f);
    EXPECT_EQ(CountContaining(log, LogLevel::Warning, "no more voices"), 0);

    // Low-pass filters on a device voice: set, changed and removed.
    auto* s = GameObject::Create("Voice")->AddComponent<AudioSource>();
    s->SetClip(clip);
    s->SetLowPass(800.0f);
    s->Play();
    s->ResetLowPass();
    s->SetLowPass(2000.0f);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

}  // namespace
