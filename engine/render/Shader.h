#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/render/ShaderProperty.h"

namespace Engine {

enum class BlendMode { Off, Alpha, Premultiplied, Additive, Multiply };
enum class CompareFunction { Less, LessEqual, Equal, GreaterEqual, Greater, NotEqual, Always };
enum class CullMode { Off, Back, Front };

// Fixed-function state a shader asks for with `#pragma` lines in its source:
//   #pragma blend off|alpha|premultiplied|additive|multiply
//   #pragma zwrite on|off        #pragma ztest less|lequal|equal|gequal|greater|notequal|always
//   #pragma cull back|front|off  #pragma queue background|geometry|alphatest|transparent|overlay|<number>
struct ShaderRenderState {
    BlendMode blend = BlendMode::Off;
    bool zWrite = true;
    CompareFunction zTest = CompareFunction::LessEqual;
    CullMode cull = CullMode::Back;
    int queue = 2000;
};

// A GLSL 3.30 program: one vertex and one fragment stage, written without a
// #version line. Content paths such as "Shaders/Unlit" (or "Unlit", looked up
// under Shaders/) resolve through the resource store to Unlit.vert +
// Unlit.frag, or to one Unlit.glsl whose stages are split by `#ifdef VERTEX` /
// `#ifdef FRAGMENT`.
//
// Vertex inputs: a_Position (vec3), a_Normal (vec3), a_TexCoord (vec2),
// a_Color (vec4). Uniforms the renderer fills: _ObjectToWorld, _WorldToObject,
// _ViewMatrix, _ProjectionMatrix, _ViewProjection (mat4), _WorldSpaceCameraPos
// (vec3), _MainLightDirection (towards the light), _MainLightColor,
// _AmbientColor (vec3), _PointLightPosition[4] (xyz, w = range),
// _PointLightColor[4], _PointLightCount (int), _Time (t/20, t, 2t, 3t),
// _ScreenParams (width, height, 1 + 1/width, 1 + 1/height). Every other
// uniform comes from the material, then the global table, then the default
// written in the source (GLSL uniform initialisers); unset samplers get white.
class Shader {
public:
    // Cached by name. A name that resolves to no file logs an error naming it
    // and returns nullptr. Compilation happens at first use with a context; a
    // failure logs the shader's name and the compiler's message.
    static std::shared_ptr<Shader> Find(std::string_view name);
    static std::shared_ptr<Shader> FromSource(std::string name, std::string vertex, std::string fragment);
    // One source holding both stages, split by VERTEX / FRAGMENT defines.
    static std::shared_ptr<Shader> FromCombinedSource(std::string name, std::string source);
    // Solid magenta: what a material with a missing or broken shader draws.
    static const std::shared_ptr<Shader>& errorShader();
    // Copies _MainTex to the target (blits without a material).
    static const std::shared_ptr<Shader>& blitShader();
    // Forgets the shaders Find has handed out (with Resources::Clear, files
    // edited on disk are read again).
    static void ClearCache();

    // Stable small numbers for property names (ids of temporary targets too).
    static int PropertyToID(std::string_view name);
    static const std::string& IDToProperty(int id);

    // Values every material sees unless it sets its own.
    static void SetGlobalFloat(const std::string& name, float v) { SetGlobal(name, v); }
    static void SetGlobalColor(const std::string& name, Color v) { SetGlobal(name, v); }
    static void SetGlobalVector(const std::string& name, Vector4 v) { SetGlobal(name, v); }
    static void SetGlobalMatrix(const std::string& name, const Matrix4x4& v) { SetGlobal(name, v); }
    static void SetGlobalTexture(const std::string& name, std::shared_ptr<Texture> v) { SetGlobal(name, std::move(v)); }
    static void SetGlobal(const std::string& name, ShaderPropertyValue value);
    static const ShaderPropertyValue* FindGlobal(const std::string& name);
    static void ClearGlobal(const std::string& name);
    static void ClearGlobals();

    ~Shader();
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;

    const std::string& name() const { return _name; }
    const ShaderRenderState& renderState() const { return _state; }
    // False once compiling or linking has failed (true until it is tried).
    bool isSupported() const { return !_failed; }
    const std::string& compileError() const { return _error; }

    // Renderer side. Compiles if needed and makes the program current; false
    // (after logging once) when it cannot be built or there is no context.
    bool Use();
    struct Uniform {
        std::string name;  // without a trailing [0]
        int location = -1;
        unsigned int type = 0;
        int count = 1;
        float defaults[16] = {};
        int defaultInt = 0;
    };
    // Active uniforms of the linked program (empty before it is built).
    const std::vector<Uniform>& uniforms() const { return _uniforms; }
    const Uniform* FindUniform(std::string_view name) const;

private:
    Shader() = default;
    bool Build();
    void ReleaseGpu();

    std::string _name;
    std::string _vertex, _fragment;
    ShaderRenderState _state;
    bool _failed = false;
    std::string _error;
    unsigned int _program = 0;
    std::uint64_t _epoch = 0;
    std::vector<Uniform> _uniforms;
};

using ShaderPtr = std::shared_ptr<Shader>;

}  // namespace Engine
