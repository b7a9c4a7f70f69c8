/*
 * Registers a loader that copies a font file's bytes into a vector and hands it to
 * Font::LoadMemory.
 */
#include "engine/text/TextAssets.h"

#include "engine/content/Resources.h"
#include "engine/text/Font.h"

namespace Engine {

void TextAssets::RegisterLoaders() {
    Resources::RegisterLoader<Font>({".ttf", ".otf", ".ttc"}, [](const ResourceFile& f) {
        return Font::LoadMemory(std::vector<std::uint8_t>(f.data.begin(), f.data.end()));
    });
}

}  // namespace Engine
