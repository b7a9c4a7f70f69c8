// Diffuse (Lambert) with an optional Blinn-Phong highlight, lit by the main
// directional light, up to four point lights and the ambient colour.
#include "Shaders/Include/LitSurface.glslh"
