// Full-screen pen-stroke shading of the copied picture (_MainTex):
// - strokes: _HatchingTex (its brightness is ink), tiled _HatchingScale times
//   over the screen's height, inked in proportion to how dark the picture is;
//   faces turned sideways in the world get their strokes turned a quarter;
// - outlines: where the distance from the camera (_CameraDepthTexture) or the
//   world-space normal (_CameraNormalsTexture through _ViewToWorld) changes
//   between neighbours _LineScale pixels apart, scaled by the offset and
//   distance scales.
// Both are drawn in _HatchingColor; _Weight blends the result over the
// picture, and at 0 every pixel stays exactly as it was.
#pragma cull off
#pragma zwrite off
#pragma ztest always
uniform sampler2D _MainTex;
uniform sampler2D _HatchingTex;
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform float _Weight = 0.0;
uniform float _HatchingScale = 32.0;
uniform vec4 _HatchingColor = vec4(0.0, 0.0, 0.0, 1.0);
uniform float _DepthOffsetScale = 1.0;
uniform float _DepthDistanceScale = 1.0;
uniform float _NormalOffsetScale = 1.0;
uniform float _NormalDistanceScale = 1.0;
uniform float _LineScale = 1.0;
uniform mat4 _ViewToWorld = mat4(1.0);
uniform mat4 _ProjectionMatrix;
#include "Shaders/Include/Color.glslh"

#include "Shaders/Include/FullScreen.glslh"

#ifdef FRAGMENT
in vec2 v_uv;
out vec4 fragColor;

// Distance from the camera of what was drawn at uv; the far plane where
// nothing was. Relative differences of it do not depend on how far away the
// edge is, as differences of raw depth would.
float ViewDistance(mat4 inverseProjection, vec2 uv) {
    float depth = texture(_CameraDepthTexture, uv).r;
    vec4 p = inverseProjection * vec4(uv * 2.0 - 1.0, depth * 2.0 - 1.0, 1.0);
    return length(p.xyz / p.w);
}

// Zero where nothing opaque was drawn.
vec3 WorldNormal(vec2 uv) {
    vec4 n = texture(_CameraNormalsTexture, uv);
    if (n.a <= 0.0) return vec3(0.0);
    return mat3(_ViewToWorld) * (n.rgb * 2.0 - 1.0);
}

void main() {
    vec4 source = texture(_MainTex, v_uv);
    vec2 size = vec2(textureSize(_MainTex, 0));
    vec2 texel = 1.0 / size;

    mat4 inverseProjection = inverse(_ProjectionMatrix);
    vec2 d = texel * _LineScale * _DepthOffsetScale;
    float centre = ViewDistance(inverseProjection, v_uv);
    float depthDelta = abs(ViewDistance(inverseProjection, v_uv - d) - ViewDistance(inverseProjection, v_uv + d)) +
                       abs(ViewDistance(inverseProjection, v_uv + vec2(d.x, -d.y)) -
                           ViewDistance(inverseProjection, v_uv + vec2(-d.x, d.y)));
    float depthEdge = smoothstep(0.05, 0.15, depthDelta / max(centre, 1e-4) * _DepthDistanceScale);

    vec2 n = texel * _LineScale * _NormalOffsetScale;
    float normalDelta = length(WorldNormal(v_uv - n) - WorldNormal(v_uv + n)) +
                        length(WorldNormal(v_uv + vec2(n.x, -n.y)) - WorldNormal(v_uv + vec2(-n.x, n.y)));
    float normalEdge = smoothstep(0.2, 0.6, normalDelta * 0.5 * _NormalDistanceScale);

    vec2 strokeUv = v_uv * vec2(size.x / size.y, 1.0) * _HatchingScale;
    vec3 facing = abs(WorldNormal(v_uv));
    if (facing.x > facing.y && facing.x > facing.z) strokeUv = vec2(strokeUv.y, -strokeUv.x);
    float stroke = Luminance(texture(_HatchingTex, strokeUv).rgb) * (1.0 - Luminance(source.rgb));

    float ink = clamp(max(stroke, max(depthEdge, normalEdge)) * _HatchingColor.a, 0.0, 1.0);
    vec3 hatched = mix(source.rgb, _HatchingColor.rgb, ink);
    fragColor = vec4(mix(source.rgb, hatched, _Weight), source.a);
}
#endif
