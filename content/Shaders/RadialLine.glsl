// Speed lines: flat white wedges laid on the camera's near plane, blended over
// everything already drawn, so neither depth nor facing may hide them.
#pragma blend alpha
#pragma zwrite off
#pragma ztest always
#pragma cull off
#pragma queue overlay
#include "Shaders/Include/Transform.glslh"
uniform vec4 _Color = vec4(1.0, 1.0, 1.0, 0.8);

#ifdef VERTEX
in vec3 a_Position;
void main() {
    gl_Position = ObjectToClipPos(a_Position);
    // The vertices lie exactly on the near plane, where rounding would clip
    // some of them; depth is not tested, so any depth inside the range serves.
    gl_Position.z = 0.0;
}
#endif

#ifdef FRAGMENT
out vec4 fragColor;
void main() { fragColor = _Color; }
#endif
