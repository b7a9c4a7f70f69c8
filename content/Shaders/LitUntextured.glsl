// Shaders/Lit for materials without a texture: the same colour, without the
// texture read (see Shaders/Include/LitSurface.glslh).
#define LIT_UNTEXTURED
#include "Shaders/Include/LitSurface.glslh"
