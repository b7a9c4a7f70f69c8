/*
 * Checks that audio clips decode correctly from files and from memory, that bad input gives null
 * and a logged error, and that malformed sample data is refused with an exception. Test sounds are
 * generated into temporary folders, and the decoded clip is compared with the parameters used to
 * write them. The last test runs over the game's own sounds and loads each one with and without
 * sample decoding. That switch is static, so it has to be turned back on after use.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "AudioTestUtil.h"

using namespace Engine;
using namespace AudioTest;

namespace {

// Binary mode keeps the bytes unchanged on every platform. A file that cannot be opened gives an
// empty vector.
std::vector<char> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Widens to int before taking the absolute value, so -32768 gives 32768, which 16 bits could not
// hold. A clip without samples gives 0.
int Peak(const AudioClip& clip) {
    int peak = 0;
    for (std::int16_t s : clip.data()) peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak;
}

// The label becomes part of the test name, so it must be unique and use only letters, digits and
// underscores. Two cases share a file name, which is fine as each test has its own folder.
struct DecodeCase {
    const char* label;
    const char* file;
    int format;
    int channels;
    int rate;
};

class AudioClipDecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(AudioClipDecodeTest, DecodesAGeneratedSineFromFileAndFromMemory) {
    const DecodeCase& c = GetParam();
    TempDir dir;
    std::string path = dir.File(c.file);
    ASSERT_TRUE(WriteSine(path, c.format, c.channels, c.rate, 0.5));

    AudioClipPtr clip = AudioClip::LoadFromFile(path);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->name(), "Kawara01");
    EXPECT_EQ(clip->channels(), c.channels);
    EXPECT_EQ(clip->frequency(), c.rate);
    EXPECT_NEAR(clip->length(), 0.5f, 0.01f);
    // samples() counts frames per channel, while data() interleaves the channels: half a second of
    // stereo at 48000 Hz is 24000 samples but 48000 values.
    EXPECT_EQ(clip->data().size(), static_cast<std::size_t>(clip->samples() * c.channels));
    // A 0.5 amplitude sine peaks near half of the 16-bit range: catches
    // unscaled float reads (peaks of 0 or 1) as well as clipping.
    EXPECT_NEAR(Peak(*clip), 16384, 900);

    std::vector<char> bytes = ReadBytes(path);
    // The clip name is the last path part without its extension. The .bytes ending says nothing
    // about the format, so the decoder has to recognise WAV or Ogg from the content.
    AudioClipPtr fromMemory = AudioClip::LoadFromMemory(bytes.data(), bytes.size(), "Sounds/Se/Kawara01.bytes");
    ASSERT_NE(fromMemory, nullptr);
    EXPECT_EQ(fromMemory->name(), "Kawara01");
    EXPECT_EQ(fromMemory->data(), clip->data());
}

INSTANTIATE_TEST_SUITE_P(Formats, AudioClipDecodeTest,
                         ::testing::Values(DecodeCase{"MonoPcm16Wav", "Kawara01.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 22050},
                                           DecodeCase{"StereoVorbisOgg", "Kawara01.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, 44100},
                                           DecodeCase{"StereoFloatWav", "Kawara01.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 48000}),
                         [](const ::testing::TestParamInfo<DecodeCase>& decode) { return std::string(decode.param.label); });

TEST(AudioClipDecodeExactTest, SixteenBitSamplesComeBackUnchanged) {
    TempDir dir;
    std::string path = dir.File("Edges.wav");
    // Covers both ends of the 16-bit range and the values around zero, where scaling through
    // another format would show up as off-by-one errors or clipping.
    std::vector<std::int16_t> samples{-32768, -32767, -1, 0, 1, 12345, 32766, 32767};
    SF_INFO info{};
    info.channels = 2;
    info.samplerate = 8000;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr);
    // The count is in frames, not values: 4 stereo frames take all 8 numbers.
    ASSERT_EQ(sf_writef_short(f, samples.data(), 4), 4);
    sf_close(f);

    AudioClipPtr clip = AudioClip::LoadFromFile(path);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->data(), samples);
    EXPECT_EQ(clip->samples(), 4);
}

TEST(AudioClipErrorTest, DamagedOrUnsupportedFilesGiveNullAndAnErrorNamingTheFile) {
    TempDir dir;
    std::string good = dir.File("good.wav");
    ASSERT_TRUE(WriteSine(good, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 8000, 0.2));
    std::vector<char> goodBytes = ReadBytes(good);

    std::string garbage = dir.File("garbage.ogg");
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // file is loaded.
    std::ofstream(garbage, std::ios::binary) << "this is not a sound file at all, just text";
    std::string headerOnly = dir.File("headerOnly.wav");
    // Twenty bytes end inside the WAV header, before any sample data.
    std::ofstream(headerOnly, std::ios::binary).write(goodBytes.data(), 20);
    std::string noFrames = dir.File("noFrames.wav");
    // Zero seconds give a readable header with no frames behind it, which must be refused as well.
    ASSERT_TRUE(WriteSine(noFrames, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 8000, 0.0));
    std::string quad = dir.File("quad.wav");
    // A well-formed file, refused only because of its four channels.
    ASSERT_TRUE(WriteSine(quad, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 4, 8000, 0.1));

    for (const std::string& path : {garbage, headerOnly, noFrames, quad, dir.File("missing.wav")}) {
        SCOPED_TRACE(path);
        // A new capture for each path, so the count of one applies to that file alone.
        LogCapture log;
        EXPECT_EQ(AudioClip::LoadFromFile(path), nullptr);
        EXPECT_EQ(CountContaining(log, LogLevel::Error, path), 1);
    }

    LogCapture log;
    // Thirty bytes again stop within the header. With no file to point at, the error must carry
    // the name passed in.
    EXPECT_EQ(AudioClip::LoadFromMemory(goodBytes.data(), 30, "Sounds/Se/Cut.wav"), nullptr);
    EXPECT_EQ(AudioClip::LoadFromMemory(nullptr, 0, "Sounds/Se/Empty.wav"), nullptr);
    EXPECT_EQ(CountContaining(log, LogLevel::Error, "Sounds/Se/Cut.wav"), 1);
    EXPECT_EQ(CountContaining(log, LogLevel::Error, "Sounds/Se/Empty.wav"), 1);
}

TEST(AudioClipErrorTest, CreateRejectsMalformedSampleData) {
    // The refused inputs are three channels, a rate of zero, and seven values that cannot be split
    // into stereo pairs.
    EXPECT_THROW(AudioClip::Create("x", std::vector<std::int16_t>(8), 3, 8000), std::invalid_argument);
    EXPECT_THROW(AudioClip::Create("x", std::vector<std::int16_t>(8), 1, 0), std::invalid_argument);
    EXPECT_THROW(AudioClip::Create("x", std::vector<std::int16_t>(7), 2, 8000), std::invalid_argument);
    AudioClipPtr ok = AudioClip::Create("x", std::vector<std::int16_t>(8000), 2, 8000);
    // 8000 values on 2 channels are 4000 samples, and at 8000 Hz that lasts 0.5 seconds.
    EXPECT_EQ(ok->samples(), 4000);
    EXPECT_FLOAT_EQ(ok->length(), 0.5f);
}

}  // namespace

namespace {

// A program that plays no sound loads clips without their samples, from the
// length their headers state: for every sound of the game that length must be
// the decoded one, or such a program would time its sounds differently.
TEST(AudioClipLengthTest, EverySoundOfTheGameHasTheSameLengthWithoutItsSamples) {
    const std::filesystem::path sounds = std::filesystem::path(VORNIK_SOURCE_DIR) / "content" / "Sounds";
    int checked = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(sounds)) {
        if (!entry.is_regular_file()) continue;
        SCOPED_TRACE(entry.path().string());
        const std::vector<char> bytes = ReadBytes(entry.path().string());
        AudioClip::SetDecodeSamples(true);
        const AudioClipPtr decoded = AudioClip::LoadFromMemory(bytes.data(), bytes.size(), entry.path().string());
        AudioClip::SetDecodeSamples(false);
        const AudioClipPtr timed = AudioClip::LoadFromMemory(bytes.data(), bytes.size(), entry.path().string());
        // Restored before the assertions, because a failing ASSERT leaves the test at once and
        // would otherwise keep decoding off for later tests.
        AudioClip::SetDecodeSamples(true);
        ASSERT_TRUE(decoded);
        ASSERT_TRUE(timed);
        // Without data, samples() cannot be derived from the size of the buffer and has to hold
        // the count read from the header.
        EXPECT_TRUE(timed->data().empty());
        EXPECT_EQ(timed->samples(), decoded->samples());
        EXPECT_EQ(timed->channels(), decoded->channels());
        EXPECT_EQ(timed->frequency(), decoded->frequency());
        // Compared exactly, without a tolerance, since both lengths should come from the same
        // sample count and rate.
        EXPECT_EQ(timed->length(), decoded->length());
        EXPECT_EQ(timed->name(), decoded->name());
        ++checked;
    }
    // Keeps the test from passing when the folder holds few or no sounds and the loop has checked
    // next to nothing.
    EXPECT_GT(checked, 40);
}

}  // namespace
