// Flat colour: _Color x _MainTex x vertex colour, no lighting.
#define MAIN_TEX_ST
#include "Shaders/Include/Unlit.glslh"
