// The browser build compiles stb's image reader and writer into the engine;
// native builds link Debian's libstb instead, so this file is empty there.
#ifdef __EMSCRIPTEN__
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#endif
