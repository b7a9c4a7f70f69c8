#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// A decoded sound: interleaved 16-bit PCM, mono or stereo. Clips are shared by
// every source that plays them; the device uploads a clip's samples once, on
// its first play, and frees them with the clip.
class AudioClip {
public:
    // Decodes a WAV or OGG Vorbis file (anything libsndfile reads). On failure
    // logs an error naming the file and returns nullptr.
    static std::shared_ptr<AudioClip> LoadFromFile(const std::string& path);
    // Decodes an encoded file held in memory; `path` names the clip and the
    // error messages (the resource store hands over bytes and their path).
    static std::shared_ptr<AudioClip> LoadFromMemory(const void* data, std::size_t size, std::string_view path);
    // Wraps samples made in code. Throws std::invalid_argument for a channel
    // count other than 1 or 2, a non-positive frequency, or a sample count that
    // is not a whole number of frames.
    static std::shared_ptr<AudioClip> Create(std::string name, std::vector<std::int16_t> data, int channels,
                                             int frequency);

    // A program that never plays sound (the run verifier) needs a clip's
    // length, not its samples: with this off, a file whose header states its
    // length is read that far and no further, and the clip holds no samples.
    // On by default; it applies to clips loaded after the call.
    static void SetDecodeSamples(bool decode);
    static bool decodesSamples();
    // A clip of `frames` sample frames that holds no samples, as loaded with
    // SetDecodeSamples(false); it can be timed but not played.
    static std::shared_ptr<AudioClip> CreateLength(std::string name, int frames, int channels, int frequency);

    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    // The file name without folder and extension.
    const std::string& name() const { return _name; }
    // Seconds of sound.
    float length() const { return _frequency > 0 ? static_cast<float>(samples()) / static_cast<float>(_frequency) : 0.0f; }
    int frequency() const { return _frequency; }
    int channels() const { return _channels; }
    // Sample frames per channel (also of a clip loaded without its samples).
    int samples() const {
        if (_data.empty()) return _frames;
        return _channels > 0 ? static_cast<int>(_data.size() / static_cast<std::size_t>(_channels)) : 0;
    }
    const std::vector<std::int16_t>& data() const { return _data; }

private:
    AudioClip() = default;
    friend class AudioDevice;

    std::string _name;
    std::vector<std::int16_t> _data;
    int _channels = 0;
    int _frequency = 0;
    // The length of a clip loaded without its samples.
    int _frames = 0;
    static inline bool _decodeSamples = true;
    // The uploaded copy on the device, valid while `_bufferEpoch` matches the
    // device's current opening (a reopened device has none of the old buffers).
    mutable unsigned int _buffer = 0;
    mutable std::uint64_t _bufferEpoch = 0;
};

using AudioClipPtr = std::shared_ptr<AudioClip>;

}  // namespace Engine
