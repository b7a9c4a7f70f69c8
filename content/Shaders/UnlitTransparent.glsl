// Unlit with alpha blending, drawn after the opaque scene, both faces.
#pragma blend alpha
#pragma zwrite off
#pragma cull off
#pragma queue transparent
#define MAIN_TEX_ST
#include "Shaders/Include/Unlit.glslh"
