// Diffuse (Lambert) with an optional Blinn-Phong highlight, lit by the main
// directional light, up to four point lights and the ambient colour.
uniform mat4 _ObjectToWorld;
uniform mat4 _WorldToObject;
uniform mat4 _ViewProjection;
uniform vec3 _WorldSpaceCameraPos;
uniform vec3 _MainLightDirection;
uniform vec3 _MainLightColor;
uniform vec3 _AmbientColor;
uniform vec4 _PointLightPosition[4];
uniform vec3 _PointLightColor[4];
uniform int _PointLightCount;
uniform vec4 _Color = vec4(1.0);
uniform vec4 _MainTex_ST = vec4(1.0, 1.0, 0.0, 0.0);
uniform sampler2D _MainTex;
uniform float _Specular = 0.0;    // strength of the highlight
uniform float _Glossiness = 32.0; // its sharpness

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
    vec4 world = _ObjectToWorld * vec4(a_Position, 1.0);
    v_world = world.xyz;
    // Inverse transpose keeps normals perpendicular under non-uniform scale.
    v_normal = normalize((transpose(_WorldToObject) * vec4(a_Normal, 0.0)).xyz);
    v_uv = a_TexCoord * _MainTex_ST.xy + _MainTex_ST.zw;
    v_color = a_Color;
    gl_Position = _ViewProjection * world;
}
#endif

#ifdef FRAGMENT
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_color;
out vec4 fragColor;

vec3 Shade(vec3 n, vec3 toLight, vec3 toEye, vec3 light) {
    float diffuse = max(dot(n, toLight), 0.0);
    float highlight = diffuse > 0.0 ? pow(max(dot(n, normalize(toLight + toEye)), 0.0), _Glossiness) * _Specular : 0.0;
    return light * diffuse + light * highlight;
}

void main() {
    vec4 albedo = texture(_MainTex, v_uv) * _Color * v_color;
    vec3 n = normalize(v_normal);
    vec3 toEye = normalize(_WorldSpaceCameraPos - v_world);
    vec3 light = _AmbientColor + Shade(n, normalize(_MainLightDirection), toEye, _MainLightColor);
    for (int i = 0; i < _PointLightCount && i < 4; ++i) {
        vec3 d = _PointLightPosition[i].xyz - v_world;
        float range = max(_PointLightPosition[i].w, 0.0001);
        float fade = clamp(1.0 - length(d) / range, 0.0, 1.0);
        light += Shade(n, normalize(d), toEye, _PointLightColor[i]) * fade * fade;
    }
    fragColor = vec4(albedo.rgb * light, albedo.a);
}
#endif
