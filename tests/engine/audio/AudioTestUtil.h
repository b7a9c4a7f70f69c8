/*
 * Supplies audio tests with generated input: a scratch folder that lives as long as its object,
 * sine waves either written to disk through libsndfile or wrapped directly in a clip, and a count
 * over captured log lines. Both sine makers use the same formula and turn seconds into samples by
 * rounding. A path from the scratch folder can go straight to the file writer.
 */
#pragma once
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace AudioTest {

namespace fs = std::filesystem;

// A scratch folder per test, removed afterwards.
class TempDir {
public:
    TempDir() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // There is no current test while a suite is being set up, so a folder made there gets the
        // fixed name "suite".
        std::string test = info ? info->name() : "suite";
        std::replace(test.begin(), test.end(), '/', '_');  // parameterised names
        _path = fs::temp_directory_path() / ("vornik-audio-" + std::to_string(::getpid()) + "-" + test);
        fs::create_directories(_path);
    }
    ~TempDir() {
        std::error_code ec;
        // The error_code form reports a failed removal instead of throwing out of a destructor,
        // which would end the process.
        fs::remove_all(_path, ec);
    }
    std::string File(const std::string& name) const { return (_path / name).string(); }

private:
    fs::path _path;
};

// Writes `seconds` of a sine at `hz` (every channel the same) with libsndfile.
inline bool WriteSine(const std::string& path, int format, int channels, int rate, double seconds,
                      double hz = 440.0, double amplitude = 0.5) {
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = rate;
    info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) return false;
    auto frames = static_cast<sf_count_t>(std::lround(seconds * rate));
    // Samples are interleaved: 0.5 s of stereo at 8000 Hz is 4000 frames but 8000 floats.
    std::vector<float> data(static_cast<std::size_t>(frames * channels));
    for (sf_count_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            data[static_cast<std::size_t>(i * channels + c)] =
                static_cast<float>(amplitude * std::sin(2.0 * M_PI * hz * static_cast<double>(i) / rate));
    bool ok = sf_writef_float(f, data.data(), frames) == frames;
    sf_close(f);
    return ok;
}

// A mono sine clip made in code.
inline Engine::AudioClipPtr SineClip(std::string name, double seconds, int rate = 8000, double hz = 440.0,
                                     double amplitude = 0.5) {
    // 0.25 s at 22050 Hz is 5512.5 samples, which lround takes away from zero to 5513.
    std::vector<std::int16_t> data(static_cast<std::size_t>(std::lround(seconds * rate)));
    // The amplitude must stay within 1.0 for the value to fit 16 bits; 0.5 peaks at 16384.
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::int16_t>(
            std::lround(32767.0 * amplitude * std::sin(2.0 * M_PI * hz * static_cast<double>(i) / rate)));
    return Engine::AudioClip::Create(std::move(name), std::move(data), 1, rate);
}

// Counts entries, not occurrences: an entry holding the text twice adds one, and only the exact
// level matches.
inline int CountContaining(const Engine::LogCapture& log, Engine::LogLevel level, const std::string& text) {
    int n = 0;
    for (const auto& e : log.entries())
        if (e.level == level && e.text.find(text) != std::string::npos) ++n;
    return n;
}

}  // namespace AudioTest
