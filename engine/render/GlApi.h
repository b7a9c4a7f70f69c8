#pragma once
// The GL entry points of the device files. Natively they come through libepoxy
// (desktop GL 3.3 core); in the browser, emscripten's OpenGL ES 3.0 headers,
// which WebGL2 implements. The few calls ES lacks get their ES form here.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>

#include <vector>

inline void glClearDepth(double depth) { glClearDepthf(static_cast<float>(depth)); }

// WebGL2 has no texture swizzle, which natively makes an R8 coverage page
// sample as (1, 1, 1, coverage). Uploaded as luminance-alpha at full
// luminance it samples the same. The texels of one rectangle of a square page:
inline std::vector<unsigned char> CoverageTexels(const unsigned char* page, int pageSize, int x, int y, int width,
                                                 int height) {
    std::vector<unsigned char> out(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 2);
    unsigned char* o = out.data();
    for (int row = y; row < y + height; ++row) {
        const unsigned char* in = page + static_cast<std::size_t>(row) * static_cast<std::size_t>(pageSize) + x;
        for (int col = 0; col < width; ++col) {
            *o++ = 255;
            *o++ = in[col];
        }
    }
    return out;
}
#else
#include <epoxy/gl.h>
#endif
