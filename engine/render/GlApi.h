#pragma once
// The GL entry points of the device files. Natively they come through libepoxy
// (desktop GL 3.3 core); in the browser, emscripten's OpenGL ES 3.0 headers,
// which WebGL2 implements. The few calls ES lacks get their ES form here.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>

inline void glClearDepth(double depth) { glClearDepthf(static_cast<float>(depth)); }
#else
#include <epoxy/gl.h>
#endif
