/*
 * Registers a loader that decodes .ogg and .wav resources straight from their bytes, naming each
 * clip by file.
 */
#include "engine/audio/AudioAssets.h"

#include "engine/audio/AudioClip.h"
#include "engine/content/Resources.h"

namespace Engine {

void AudioAssets::RegisterLoaders() {
    Resources::RegisterLoader<AudioClip>({".ogg", ".wav"}, [](const ResourceFile& f) {
        return AudioClip::LoadFromMemory(f.data.data(), f.data.size(), f.fileName);
    });
}

}  // namespace Engine
