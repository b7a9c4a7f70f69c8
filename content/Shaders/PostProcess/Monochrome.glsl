// Full-screen: the copied picture (_MainTex) blended towards its own grey by
// _Weight; at 0 every pixel stays exactly as it was.
#pragma cull off
#pragma zwrite off
#pragma ztest always
uniform sampler2D _MainTex;
uniform float _Weight = 0.0;
#include "Shaders/Include/Color.glslh"

#include "Shaders/Include/FullScreen.glslh"

#ifdef FRAGMENT
in vec2 v_uv;
out vec4 fragColor;
void main() {
    vec4 c = texture(_MainTex, v_uv);
    float grey = Luminance(c.rgb);
    fragColor = vec4(mix(c.rgb, vec3(grey), _Weight), c.a);
}
#endif
