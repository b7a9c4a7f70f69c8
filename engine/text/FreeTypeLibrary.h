#pragma once

typedef struct FT_LibraryRec_* FT_Library;

namespace Engine {

// The one FreeType instance that every font face and rasteriser shares. It is
// created on first use and kept until the process ends, so faces held in static
// caches can still be closed during exit.
class FreeTypeLibrary {
public:
    // Throws std::runtime_error when FreeType cannot start (out of memory).
    static FT_Library Get();
};

}  // namespace Engine
