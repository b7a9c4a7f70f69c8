// Full-screen: the copied picture (_MainTex) blended towards its own grey by
// _Weight; at 0 every pixel stays exactly as it was.
#pragma cull off
#pragma zwrite off
#pragma ztest always
uniform sampler2D _MainTex;
uniform float _Weight = 0.0;

#ifdef VERTEX
in vec3 a_Position;
in vec2 a_TexCoord;
out vec2 v_uv;
void main() {
    v_uv = a_TexCoord;
    gl_Position = vec4(a_Position.xy, 0.0, 1.0);
}
#endif

#ifdef FRAGMENT
in vec2 v_uv;
out vec4 fragColor;
void main() {
    vec4 c = texture(_MainTex, v_uv);
    // Rec. 709 luma, so that greens read lighter than reds and blues.
    float grey = dot(c.rgb, vec3(0.2126, 0.7152, 0.0722));
    fragColor = vec4(mix(c.rgb, vec3(grey), _Weight), c.a);
}
#endif
