/*
 * Checks that engine setup makes content usable by name and by path. The first test looks up
 * component types in the registry; the second builds a small content folder on disk, mounts it,
 * and loads a sound and a font through Resources. Registration has to come before the lookups and
 * loads.
 */
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/content/Resources.h"
#include "engine/platform/EngineSetup.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/text/Font.h"

using namespace Engine;
namespace fs = std::filesystem;

namespace {

TEST(EngineSetupTest, EveryEngineComponentCanBeNamedInContent) {
    EngineSetup::RegisterAll();
    for (const char* name : {"Transform", "RectTransform", "Rigidbody", "BoxCollider", "Camera", "Light", "MeshRenderer",
                             "ParticleSystem", "Canvas", "Image", "Button", "Slider"})
        EXPECT_NE(TypeRegistry::Find(name), nullptr) << name;
}

TEST(EngineSetupTest, AudioClipsAndFontsLoadByPath) {
    EngineSetup::RegisterAll();
    fs::path dir = fs::path(::testing::TempDir()) / "vornik-setup-content";
    fs::create_directories(dir / "Sounds" / "Se");
    fs::create_directories(dir / "Fonts");
    {
        SF_INFO info{};
        info.samplerate = 22050;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* f = sf_open((dir / "Sounds" / "Se" / "Beep.wav").c_str(), SFM_WRITE, &info);
        ASSERT_NE(f, nullptr);
        std::vector<short> samples(2205);
        // The peak of 8000 stays well inside the range of a 16-bit sample.
        for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<short>(8000 * std::sin(i * 0.1));
        sf_write_short(f, samples.data(), static_cast<sf_count_t>(samples.size()));
        // Closing completes the WAV file on disk, so it must happen before the clip is loaded.
        sf_close(f);
    }
    // Needs this font installed, as copy_file throws if the source is absent. Overwriting allows
    // for a folder left by an earlier run.
    fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", dir / "Fonts" / "Latin.ttf",
                  fs::copy_options::overwrite_existing);
    ASSERT_TRUE(Resources::Mount(dir.string()));
    auto clip = Resources::Load<AudioClip>("Sounds/Se/Beep");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->name(), "Beep");
    // 2205 samples at 22050 per second in one channel last 0.1 s.
    EXPECT_NEAR(clip->length(), 0.1f, 1e-3f);
    auto font = Resources::Load<Font>("Fonts/Latin");
    ASSERT_NE(font, nullptr);
    // The family name comes from inside the font, not from the file name Latin.
    EXPECT_EQ(font->familyName(), "DejaVu Sans");
    Resources::Unmount(dir.string());
    Resources::Clear();
}

}  // namespace
