// Interface and gradient meshes: texture x _Color x vertex colour, alpha
// blended over what is drawn, both faces, no depth writes.
#pragma blend alpha
#pragma zwrite off
#pragma cull off
#pragma queue transparent
#include "Shaders/Include/Unlit.glslh"
