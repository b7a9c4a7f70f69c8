#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "EngineFixture.h"
#include "AudioTestUtil.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"

using namespace Engine;
using namespace AudioTest;

namespace {

// A real device: OpenAL's wave backend mixes into a file in real time. OpenAL
// keeps the first output file for the whole process, so the suite shares one.
class AudioWaveOutputTest : public TestSupport::EngineFixture {
protected:
    static void SetUpTestSuite() { dir = new TempDir(); }
    static void TearDownTestSuite() {
        delete dir;
        dir = nullptr;
    }
    void SetUp() override {
        EngineFixture::SetUp();
        AudioDevice::Shutdown();
        AudioDevice::SetSilent(false);
        AudioDevice::SetWaveOutput(dir->File("mix.wav"));
        if (!AudioDevice::Open())
            GTEST_SKIP() << "OpenAL could not open its wave backend here (another OpenAL user in this process may "
                            "have fixed its settings first)";
    }
    void TearDown() override {
        EngineFixture::TearDown();
        AudioDevice::Shutdown();
        AudioDevice::SetWaveOutput("");
    }
    static void Wait(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

    static inline TempDir* dir = nullptr;
};

TEST_F(AudioWaveOutputTest, WritesTheMixToANonSilentWaveFile) {
    auto* listener = GameObject::Create("Listener")->AddComponent<AudioListener>();
    (void)listener;
    auto* source = GameObject::Create("Bgm")->AddComponent<AudioSource>();
    source->SetClip(SineClip("Wind01", 0.25, 22050, 440.0, 0.8));
    source->SetLoop(true);
    source->Play();
    ASSERT_TRUE(source->isPlaying());
    Wait(400);
    World::Get().Step(0.4f);
    EXPECT_TRUE(source->isPlaying());  // looped on the device

    // A clip that is not looped ends on the device and the frame pass sees it.
    auto* once = GameObject::Create("Se")->AddComponent<AudioSource>();
    once->SetClip(SineClip("Kawara01", 0.05));
    once->Play();
    Wait(300);
    World::Get().Step(0.3f);
    EXPECT_FALSE(once->isPlaying());
    EXPECT_FLOAT_EQ(once->time(), 0.0f);

    // Closing the device leaves the source going silently.
    AudioDevice::Shutdown();
    EXPECT_TRUE(source->isPlaying());
    float at = source->time();
    World::Get().Step(0.1f);
    EXPECT_NEAR(source->time(), std::fmod(at + 0.1f, 0.25f), 1e-4f);

    SF_INFO info{};
    SNDFILE* f = sf_open(dir->File("mix.wav").c_str(), SFM_READ, &info);
    ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
    std::vector<float> mix(static_cast<std::size_t>(info.frames * info.channels));
    sf_count_t got = sf_readf_float(f, mix.data(), info.frames);
    sf_close(f);
    ASSERT_GT(got, info.samplerate / 10) << "less than 0.1 s was mixed";
    double sum = 0.0;
    for (float v : mix) sum += static_cast<double>(v) * v;
    double rms = std::sqrt(sum / static_cast<double>(mix.size()));
    EXPECT_GT(rms, 0.05);
}

TEST_F(AudioWaveOutputTest, VoicesOfStoppedAndDestroyedSourcesAreReused) {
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
        if (i % 50 == 0) World::Get().Step(0.01f);
    }
    World::Get().Step(0.01f);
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
