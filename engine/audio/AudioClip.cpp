#include "engine/audio/AudioClip.h"

#include <sndfile.h>

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "engine/audio/AudioDevice.h"
#include "engine/core/Log.h"

namespace Engine {

namespace {

// A read cursor over borrowed bytes, passed to the callbacks below as their user pointer.
struct MemoryFile {
    const unsigned char* data;
    sf_count_t size;
    sf_count_t pos;
};

sf_count_t MemLength(void* user) { return static_cast<MemoryFile*>(user)->size; }

sf_count_t MemSeek(sf_count_t offset, int whence, void* user) {
    auto* f = static_cast<MemoryFile*>(user);
    // Any other whence counts from the start. With 100 bytes, -10 from SEEK_END lands on 90, while
    // +1 gives 101 and is refused with the position unchanged.
    sf_count_t base = whence == SEEK_CUR ? f->pos : whence == SEEK_END ? f->size : 0;
    sf_count_t to = base + offset;
    if (to < 0 || to > f->size) return -1;
    f->pos = to;
    return f->pos;
}

sf_count_t MemRead(void* ptr, sf_count_t count, void* user) {
    auto* f = static_cast<MemoryFile*>(user);
    // Clipped to what is left: at position 90 of 100, a request for 32 copies 10, and the next one
    // returns 0 for end of data.
    sf_count_t n = std::min(count, f->size - f->pos);
    if (n <= 0) return 0;
    std::memcpy(ptr, f->data + f->pos, static_cast<std::size_t>(n));
    f->pos += n;
    return n;
}

sf_count_t MemWrite(const void*, sf_count_t, void*) { return 0; }

sf_count_t MemTell(void* user) { return static_cast<MemoryFile*>(user)->pos; }

std::string StemOf(std::string_view path) { return std::filesystem::path(path).stem().string(); }

std::uint64_t LittleEndian(const unsigned char* p, int bytes) {
    std::uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

// The length of an Ogg Vorbis file read from its pages alone, as libsndfile
// gives it without setting up the decoder (which builds every codebook: most
// of the time a headless run spent loading its sounds): channels and rate
// from the identification header, the frame count from the granule position
// of the last page, which must end the file. False when the file is anything
// else, or not plainly so; the caller then asks libsndfile.
bool OggVorbisLength(const unsigned char* d, std::size_t n, int& frames, int& channels, int& rate) {
    constexpr std::size_t kPageHeader = 27;
    if (n < kPageHeader + 1 + 30 || std::memcmp(d, "OggS", 4) != 0 || d[4] != 0) return false;
    const std::size_t first = kPageHeader + d[26];
    if (n < first + 30) return false;
    const unsigned char* id = d + first;
    if (id[0] != 1 || std::memcmp(id + 1, "vorbis", 6) != 0 || LittleEndian(id + 7, 4) != 0) return false;
    channels = id[11];
    rate = static_cast<int>(LittleEndian(id + 12, 4));
    for (std::size_t i = n - kPageHeader; i > first; --i) {
        if (d[i] != 'O' || std::memcmp(d + i, "OggS", 4) != 0 || d[i + 4] != 0) continue;
        const std::size_t segments = d[i + 26];
        if (i + kPageHeader + segments > n) continue;
        std::size_t end = i + kPageHeader + segments;
        for (std::size_t k = 0; k < segments; ++k) end += d[i + kPageHeader + k];
        if (end != n) return false;  // the page found is not the last one
        const std::uint64_t granule = LittleEndian(d + i + 6, 8);
        if (granule == 0 || granule >= (std::uint64_t{1} << 31)) return false;
        frames = static_cast<int>(granule);
        return true;
    }
    return false;
}

// Reads the whole of an opened file as 16-bit samples; closes it.
std::shared_ptr<AudioClip> Decode(SNDFILE* file, const SF_INFO& info, std::string_view path) {
    struct Closer {
        SNDFILE* f;
        ~Closer() { sf_close(f); }
    } closer{file};

    if (info.channels < 1 || info.channels > 2) {
        Log::Error("AudioClip: cannot load '{}': {} channels (only mono and stereo are supported)", path,
                   info.channels);
        return nullptr;
    }
    if (info.samplerate <= 0) {
        Log::Error("AudioClip: cannot load '{}': no sample rate", path);
        return nullptr;
    }
    if (!AudioClip::decodesSamples() && info.frames > 0 && info.frames < (sf_count_t{1} << 31))
        return AudioClip::CreateLength(StemOf(path), static_cast<int>(info.frames), info.channels, info.samplerate);
    // Decoded as floats, which libsndfile normalises for every format (its
    // 16-bit reads of float data would truncate to silence). 16-bit sources
    // come back exactly: they are normalised by 1/32768.
    std::vector<std::int16_t> data;
    // Frame counts from headers can lie (truncated files, streams): read in
    // chunks until the decoder stops.
    constexpr sf_count_t kChunk = 8192;
    std::vector<float> chunk(static_cast<std::size_t>(kChunk * info.channels));
    if (info.frames > 0 && info.frames < (sf_count_t{1} << 31))
        data.reserve(static_cast<std::size_t>(info.frames * info.channels));
    for (;;) {
        sf_count_t got = sf_readf_float(file, chunk.data(), kChunk);
        if (got <= 0) break;
        for (std::size_t i = 0, n = static_cast<std::size_t>(got * info.channels); i < n; ++i)
            data.push_back(static_cast<std::int16_t>(std::clamp(std::lround(chunk[i] * 32768.0f), -32768L, 32767L)));
    }
    if (data.empty()) {
        const char* why = sf_error(file) ? sf_strerror(file) : "no sound in it";
        Log::Error("AudioClip: cannot load '{}': {}", path, why);
        return nullptr;
    }
    return AudioClip::Create(StemOf(path), std::move(data), info.channels, info.samplerate);
}

}  // namespace

void AudioClip::SetDecodeSamples(bool decode) { _decodeSamples = decode; }
bool AudioClip::decodesSamples() { return _decodeSamples; }

std::shared_ptr<AudioClip> AudioClip::CreateLength(std::string name, int frames, int channels, int frequency) {
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->_name = std::move(name);
    clip->_frames = frames;
    clip->_channels = channels;
    clip->_frequency = frequency;
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, std::vector<std::int16_t> data, int channels,
                                             int frequency) {
    // Must come before the modulo below, which would divide by zero for 0 channels.
    if (channels != 1 && channels != 2) throw std::invalid_argument("AudioClip: channels must be 1 or 2");
    if (frequency <= 0) throw std::invalid_argument("AudioClip: frequency must be positive");
    if (data.size() % static_cast<std::size_t>(channels) != 0)
        throw std::invalid_argument("AudioClip: sample count is not a whole number of frames");
    // The constructor is private, so std::make_shared cannot be used here.
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->_name = std::move(name);
    clip->_data = std::move(data);
    clip->_channels = channels;
    clip->_frequency = frequency;
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::LoadFromFile(const std::string& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) {
        // There is no handle after a failed open, so the null one fetches the library's last open
        // error.
        Log::Error("AudioClip: cannot load '{}': {}", path, sf_strerror(nullptr));
        return nullptr;
    }
    return Decode(file, info, path);
}

std::shared_ptr<AudioClip> AudioClip::LoadFromMemory(const void* data, std::size_t size, std::string_view path) {
    if (!data || size == 0) {
        Log::Error("AudioClip: cannot load '{}': no data", path);
        return nullptr;
    }
    int frames = 0, channels = 0, rate = 0;
    if (!decodesSamples() && OggVorbisLength(static_cast<const unsigned char*>(data), size, frames, channels, rate) &&
        (channels == 1 || channels == 2) && rate > 0)
        return CreateLength(StemOf(path), frames, channels, rate);
    MemoryFile mem{static_cast<const unsigned char*>(data), static_cast<sf_count_t>(size), 0};
    SF_VIRTUAL_IO io{&MemLength, &MemSeek, &MemRead, &MemWrite, &MemTell};
    SF_INFO info{};
    SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, &mem);
    if (!file) {
        Log::Error("AudioClip: cannot load '{}': {}", path, sf_strerror(nullptr));
        return nullptr;
    }
    return Decode(file, info, path);
}

AudioClip::~AudioClip() { AudioDevice::ReleaseBuffer(*this); }

}  // namespace Engine
