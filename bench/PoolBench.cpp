// The framework's pooling in a steady game loop: effects made through the
// effect manager that go back to their pool on their own timer, and voices and
// effect sounds played from the sound manager's source pools. Once the pools are
// warm, a frame and a play should allocate nothing; the counters show whether
// they do.
#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "assets/AssetManager.h"
#include "assets/AssetTypes.h"
#include "assets/EffectManager.h"
#include "assets/PrefabManager.h"
#include "core/GlobalDataManager.h"
#include "engine/audio/AudioDevice.h"
#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/EngineSetup.h"
#include "services/SoundManager.h"

namespace {

namespace fs = std::filesystem;

constexpr float kDt = 1.0f / 60.0f;
// Held as a string, as a caller keeping its effect's name would: a literal would
// build a new (heap) string on every Create and count against the pool.
const std::string kEffect = "Prefabs/Effects/BenchSpark";  // lives 0.25 s: 15 frames
constexpr int kEffectFrames = 15;

void Frame() { Engine::World::Get().Step(kDt); }

// A short sine; the sound manager only needs something to decode.
bool WriteClip(const fs::path& file, double seconds) {
    fs::create_directories(file.parent_path());
    SF_INFO info{};
    info.channels = 1;
    info.samplerate = 8000;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(file.c_str(), SFM_WRITE, &info);
    if (!f) return false;
    const auto frames = static_cast<sf_count_t>(std::lround(seconds * info.samplerate));
    std::vector<float> data(static_cast<std::size_t>(frames));
    for (sf_count_t i = 0; i < frames; ++i) data[static_cast<std::size_t>(i)] = 0.3f * std::sin(0.3f * float(i));
    const bool ok = sf_writef_float(f, data.data(), frames) == frames;
    sf_close(f);
    return ok;
}

// The bench content (templates shipped beside this file, sounds written now)
// mounted once for the run; false when any of it could not be had.
// Written sounds and the save file live here for the run and go with it.
struct Scratch {
    fs::path root = fs::temp_directory_path() / ("vornik-poolbench-" + std::to_string(::getpid()));
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

const fs::path& ScratchRoot() {
    static const Scratch scratch;
    return scratch.root;
}

bool ContentReady() {
    static const bool ready = [] {
        Engine::EngineSetup::RegisterAll();
        Quillmoor::RegisterAssetTypes();
        Engine::AudioDevice::SetSilent(true);
        const fs::path& root = ScratchRoot();
        const bool sounds = WriteClip(root / "Sounds/Voice/1001.wav", 0.1) &&
                            WriteClip(root / "Sounds/Voice/1002.wav", 0.1) &&
                            WriteClip(root / "Sounds/Se/Hit.wav", 0.1) && WriteClip(root / "Sounds/Se/Pop.wav", 0.1) &&
                            WriteClip(root / "Sounds/Se/Kawara01.wav", 0.1) &&
                            WriteClip(root / "Sounds/Se/Kawara02.wav", 0.1);
        return sounds && Engine::Resources::Mount(VORNIK_SOURCE_DIR "/bench/data") &&
               Engine::Resources::Mount(root.string());
    }();
    return ready;
}

// The services brought up in the game's order, in a fresh world.
struct Services {
    Quillmoor::SoundManager* sound = nullptr;
    Quillmoor::PrefabManager* pool = nullptr;
    Quillmoor::EffectManager* effects = nullptr;
    Engine::GameObject* holder = nullptr;
};

Services StartServices() {
    Engine::World::Reset();
    Services s;
    Quillmoor::AssetManager::CreateObject(nullptr);
    auto* saveData = Quillmoor::GlobalDataManager::CreateObject(nullptr)->GetComponent<Quillmoor::GlobalDataManager>();
    saveData->Setup(ScratchRoot() / "save");
    s.sound = Quillmoor::SoundManager::CreateObject(nullptr)->GetComponent<Quillmoor::SoundManager>();
    s.sound->Setup();
    s.pool = Quillmoor::PrefabManager::CreateObject(nullptr)->GetComponent<Quillmoor::PrefabManager>();
    s.effects = Quillmoor::EffectManager::CreateObject(nullptr)->GetComponent<Quillmoor::EffectManager>();
    s.holder = Engine::GameObject::Create("Holder");
    Frame();
    return s;
}

double PerItem(long allocs, std::int64_t items) { return items ? double(allocs) / double(items) : 0.0; }

// One frame of a busy scene: `perFrame` effects made, each going back to the
// pool by itself after its lifetime. The pool is filled ahead for the most
// effects alive at once, so no frame should instantiate.
void BM_EffectSteadyFrame(benchmark::State& state) {
    if (!ContentReady()) return state.SkipWithError("bench content could not be mounted");
    const int perFrame = static_cast<int>(state.range(0));
    Services s = StartServices();
    s.pool->PreInstantiate(kEffect, perFrame * (kEffectFrames + 2));
    auto oneFrame = [&] {
        for (int i = 0; i < perFrame; ++i)
            if (!s.effects->Create(kEffect, s.holder->transform())) return false;
        Frame();
        return true;
    };
    for (int i = 0; i < 4 * kEffectFrames; ++i)
        if (!oneFrame()) return state.SkipWithError("the effect could not be made");
    const int warmAlive = s.holder->transform()->childCount();

    long createAllocs = 0, frameAllocs = 0;
    std::chrono::steady_clock::duration createTime{};
    for (auto _ : state) {
        const long before = BenchAlloc::Count();
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < perFrame; ++i) benchmark::DoNotOptimize(s.effects->Create(kEffect, s.holder->transform()));
        createTime += std::chrono::steady_clock::now() - t0;
        const long made = BenchAlloc::Count();
        Frame();
        createAllocs += made - before;
        frameAllocs += BenchAlloc::Count() - made;
    }
    // The loop is steady only if effects went back as fast as they came.
    if (s.holder->transform()->childCount() != warmAlive)
        state.SkipWithError("effects piled up: they did not go back to the pool");
    const auto frames = state.iterations();
    state.counters["allocs/frame"] = PerItem(createAllocs + frameAllocs, frames);
    state.counters["allocs/create"] = PerItem(createAllocs, frames * perFrame);
    state.counters["allocs/step"] = PerItem(frameAllocs, frames);
    state.counters["ns/create"] =
        double(std::chrono::duration_cast<std::chrono::nanoseconds>(createTime).count()) / double(frames * perFrame);
    state.counters["alive"] = warmAlive;
    Engine::World::Reset();
}
BENCHMARK(BM_EffectSteadyFrame)->Arg(1)->Arg(8)->Arg(32);

// Creates alone, one per iteration, with a frame stepped (untimed) after every
// eight so that effects keep going back to the pool.
void BM_EffectCreate(benchmark::State& state) {
    if (!ContentReady()) return state.SkipWithError("bench content could not be mounted");
    constexpr int kPerFrame = 8;
    Services s = StartServices();
    s.pool->PreInstantiate(kEffect, kPerFrame * (kEffectFrames + 2));
    for (int i = 0; i < 4 * kEffectFrames * kPerFrame; ++i) {
        s.effects->Create(kEffect, s.holder->transform());
        if (i % kPerFrame == kPerFrame - 1) Frame();
    }
    long allocs = 0;
    int n = 0;
    for (auto _ : state) {
        const long before = BenchAlloc::Count();
        benchmark::DoNotOptimize(s.effects->Create(kEffect, s.holder->transform()));
        allocs += BenchAlloc::Count() - before;
        if (++n == kPerFrame) {
            n = 0;
            state.PauseTiming();
            Frame();
            state.ResumeTiming();
        }
    }
    state.counters["allocs/create"] = PerItem(allocs, state.iterations());
    Engine::World::Reset();
}
BENCHMARK(BM_EffectCreate);

// What each frame plays: a voice, an effect sound whose folder + name path
// fits the string's inline buffer ("Sounds/Se/Hit"), one whose path does not
// ("Sounds/Se/Kawara01", as most of the game's names), and the short one again
// with an end-of-play notification.
enum Play { kVoice, kSeShortName, kSeLongName, kSeWithCallback };

// Every frame plays one sound of 0.1 s (six frames), alternating two clips, on
// the chosen channel. After warm-up the channel's source pool holds enough idle
// sources, so a play takes one of them.
void BM_SoundSteadyFrame(benchmark::State& state) {
    if (!ContentReady()) return state.SkipWithError("bench content could not be mounted");
    const auto which = static_cast<Play>(state.range(0));
    Services s = StartServices();
    static const std::string kNames[][2] = {
        {"1001", "1002"}, {"Hit", "Pop"}, {"Kawara01", "Kawara02"}, {"Hit", "Pop"}};
    const std::string(&names)[2] = kNames[which];
    int frame = 0, ended = 0;
    auto play = [&] {
        const std::string& name = names[frame++ & 1];
        switch (which) {
            case kVoice: s.sound->PlayVoice(name); break;
            case kSeShortName:
            case kSeLongName: s.sound->PlaySE(name); break;
            case kSeWithCallback: s.sound->PlaySE(name, [&ended] { ++ended; }); break;
        }
    };
    for (int i = 0; i < 120; ++i) {
        play();
        Frame();
    }
    const bool sounding = which == kVoice ? s.sound->IsPlayingVoice(names[0]) || s.sound->IsPlayingVoice(names[1])
                                          : s.sound->IsPlayingSE(names[0]) || s.sound->IsPlayingSE(names[1]);
    if (!sounding) return state.SkipWithError("no source holds the clips: they did not load");
    if (which == kSeWithCallback && ended == 0) return state.SkipWithError("no end-of-play notification came");

    long playAllocs = 0, frameAllocs = 0;
    for (auto _ : state) {
        const long before = BenchAlloc::Count();
        play();
        const long played = BenchAlloc::Count();
        Frame();
        playAllocs += played - before;
        frameAllocs += BenchAlloc::Count() - played;
    }
    const auto frames = state.iterations();
    state.counters["allocs/play"] = PerItem(playAllocs, frames);
    state.counters["allocs/step"] = PerItem(frameAllocs, frames);
    state.counters["allocs/frame"] = PerItem(playAllocs + frameAllocs, frames);
    static const char* const kLabels[] = {"voice 1001", "se Hit", "se Kawara01", "se Hit + onPlayEnd"};
    state.SetLabel(kLabels[which]);
    Engine::World::Reset();
}
BENCHMARK(BM_SoundSteadyFrame)->DenseRange(kVoice, kSeWithCallback);

}  // namespace

BENCHMARK_MAIN();
