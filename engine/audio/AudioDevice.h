#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace Engine {

class AudioClip;
class AudioListener;
class AudioSource;

// The process's sound output (OpenAL). Opened on first use; when no device can
// be opened the game runs silent and every source keeps its state logically,
// advancing its play position by real frame time, so game logic that waits for
// sounds to end behaves the same with or without speakers.
class AudioDevice {
public:
    // Mixes into a WAV file instead of a sound card (OpenAL Soft's wave
    // backend). OpenAL takes its settings once per process, so this counts
    // only before the device is first opened; later openings (after Shutdown)
    // keep the first choice. The environment variable VORNIK_AUDIO_WAV does the
    // same.
    static void SetWaveOutput(std::string path);
    // Never open a device: sources only simulate. For tests and tools that
    // need deterministic timing even on machines with a sound card.
    static void SetSilent(bool silent);
    // A device that mixes only when Render asks, at `frequency` Hz in 16-bit
    // stereo (OpenAL Soft's loopback device), instead of in real time: the
    // real device's voices, looping and ends, on the caller's clock. 0 goes
    // back to the ordinary output. Counts from the next opening.
    static void SetRenderOnDemand(int frequency);
    // Mixes the next `seconds` of sound on an on-demand device: interleaved
    // left and right samples. Empty when the open device is not one.
    static std::vector<std::int16_t> Render(float seconds);

    // Opens the device if no attempt was made yet. True while sound is really
    // played (a device and a context are up).
    static bool Open();
    static bool isOpen();
    // Whether low-pass filters reach the sound (the EFX extension is there).
    static bool hasLowPassFilter();
    // Stops every sound, frees every device resource and closes the device;
    // sources carry on silently from where they were. The next use opens the
    // device again. Runs by itself at exit.
    static void Shutdown();
    // Puts the clip's samples on the device now instead of at its first play
    // (which would stall that frame). Nothing happens without a device.
    static void Prepare(const AudioClip& clip);

    // Pauses every sound that plays now, and resumes those same sounds
    // (where they were) when unpaused; sounds started meanwhile play as
    // usual. The game pauses its sound with its clock.
    static void SetPaused(bool paused);
    static bool paused();

private:
    friend class AudioClip;
    friend class AudioListener;
    friend class AudioSource;

    // Sources that are playing or paused get the per-frame pass.
    static void Track(AudioSource* source);
    static void Untrack(AudioSource* source);
    // A device voice for a source (pooled), or 0 when there is none to have.
    static unsigned int AcquireVoice();
    static void ReleaseVoice(unsigned int voice);
    // The clip's samples on the device, uploaded on first use; 0 on failure.
    static unsigned int BufferFor(const AudioClip& clip);
    static void ReleaseBuffer(const AudioClip& clip);
    // cutoffHz <= 0 removes the voice's filter.
    static void ApplyLowPass(unsigned int voice, float cutoffHz);

    static void SetListenerVolume(float volume);
    static float listenerVolume();
    static void SetListener(AudioListener* listener);
    static void ForgetListener(AudioListener* listener);

    static void FramePass();
};

}  // namespace Engine
