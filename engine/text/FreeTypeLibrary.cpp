/*
 * Starts FreeType on the first call and returns that handle from then on; after a throw, the next
 * call tries again.
 */
#include "engine/text/FreeTypeLibrary.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <stdexcept>

namespace Engine {

FT_Library FreeTypeLibrary::Get() {
    static FT_Library library = [] {
        FT_Library lib = nullptr;
        if (FT_Init_FreeType(&lib) != 0) throw std::runtime_error("FreeType could not be initialised");
        return lib;
    }();
    return library;
}

}  // namespace Engine
