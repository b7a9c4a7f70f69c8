// Diffuse (Lambert) with an optional Blinn-Phong highlight, lit by the main
// directional light, up to four point lights and the ambient colour.
#include "Shaders/Include/Transform.glslh"
#include "Shaders/Include/Lighting.glslh"
uniform mat4 _WorldToObject;
uniform vec4 _Color = vec4(1.0);
uniform vec4 _MainTex_ST = vec4(1.0, 1.0, 0.0, 0.0);
uniform sampler2D _MainTex;

#ifdef VERTEX
in vec3 a_Position;
in vec3 a_Normal;
in vec2 a_TexCoord;
in vec4 a_Color;
out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_color;
void main() {
    vec4 world = ObjectToWorldPos(a_Position);
    v_world = world.xyz;
    // Inverse transpose keeps normals perpendicular under non-uniform scale.
    v_normal = normalize((transpose(_WorldToObject) * vec4(a_Normal, 0.0)).xyz);
    v_uv = a_TexCoord * _MainTex_ST.xy + _MainTex_ST.zw;
    v_color = a_Color;
    gl_Position = WorldToClipPos(world);
}
#endif

#ifdef FRAGMENT
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_color;
out vec4 fragColor;
void main() {
    vec4 albedo = texture(_MainTex, v_uv) * _Color * v_color;
    fragColor = vec4(albedo.rgb * SceneLight(normalize(v_normal), v_world), albedo.a);
}
#endif
