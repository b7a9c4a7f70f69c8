// Particles: texture x _Color x the particle's colour, alpha blended, both
// faces, no depth writes so that overlapping particles do not cut each other.
#pragma blend alpha
#pragma zwrite off
#pragma cull off
#pragma queue transparent
#include "Shaders/Include/Unlit.glslh"
