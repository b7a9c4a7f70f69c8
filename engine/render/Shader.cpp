#include "engine/render/Shader.h"

#include "engine/render/GlApi.h"

#include <map>
#ifdef __EMSCRIPTEN__
#include <algorithm>
#include <regex>
#include <vector>
#endif
#include <sstream>

#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/RenderAssets.h"

namespace Engine {

namespace {

// Built on first call, so it is ready even for code that runs during static initialisation. The
// std::less<> comparator lets Find look up a string_view without making a string.
std::map<std::string, std::shared_ptr<Shader>, std::less<>>& Cache() {
    static std::map<std::string, std::shared_ptr<Shader>, std::less<>> cache;
    return cache;
}

std::unordered_map<std::string, ShaderPropertyValue>& Globals() {
    static std::unordered_map<std::string, ShaderPropertyValue> globals;
    return globals;
}

// The two members mirror each other: names[id] is the text and byName[text] is the id. Both must
// grow together, and entries are not removed, so an id stays good for the whole process.
struct PropertyIds {
    std::unordered_map<std::string, int> byName;
    std::vector<std::string> names;
};
PropertyIds& Ids() {
    static PropertyIds ids;
    return ids;
}

std::string Trim(std::string_view s) {
    std::size_t a = s.find_first_not_of(" \t\r\n"), b = s.find_last_not_of(" \t\r\n");
    return a == std::string_view::npos ? std::string() : std::string(s.substr(a, b - a + 1));
}

// Reads the render-state pragmas and blanks their lines (keeping line numbers
// for the compiler's messages). Unknown pragmas are left for the compiler.
std::string TakePragmas(const std::string& source, ShaderRenderState& state, const std::string& shaderName) {
    std::istringstream in(source);
    std::string out, line;
    while (std::getline(in, line)) {
        std::string t = Trim(line);
        if (t.rfind("#pragma ", 0) == 0) {
            std::istringstream words(t.substr(8));
            std::string key, value;
            words >> key >> value;
            bool known = true, bad = false;
            if (key == "blend") {
                if (value == "off") state.blend = BlendMode::Off;
                else if (value == "alpha") state.blend = BlendMode::Alpha;
                else if (value == "premultiplied") state.blend = BlendMode::Premultiplied;
                else if (value == "additive") state.blend = BlendMode::Additive;
                else if (value == "multiply") state.blend = BlendMode::Multiply;
                else bad = true;
            } else if (key == "zwrite") {
                if (value == "on") state.zWrite = true;
                else if (value == "off") state.zWrite = false;
                else bad = true;
            } else if (key == "ztest") {
                static const std::map<std::string, CompareFunction> f{
                    {"less", CompareFunction::Less},         {"lequal", CompareFunction::LessEqual},
                    {"equal", CompareFunction::Equal},       {"gequal", CompareFunction::GreaterEqual},
                    {"greater", CompareFunction::Greater},   {"notequal", CompareFunction::NotEqual},
                    {"always", CompareFunction::Always}};
                if (auto it = f.find(value); it != f.end()) state.zTest = it->second;
                else bad = true;
            } else if (key == "cull") {
                if (value == "back") state.cull = CullMode::Back;
                else if (value == "front") state.cull = CullMode::Front;
                else if (value == "off") state.cull = CullMode::Off;
                else bad = true;
            } else if (key == "queue") {
                static const std::map<std::string, int> q{{"background", 1000}, {"geometry", 2000}, {"alphatest", 2450},
                                                          {"transparent", 3000}, {"overlay", 4000}};
                // A queue is a name or a number: "transparent" gives 3000 and "2500" gives 2500,
                // while "transparent+1" makes stoi throw and keeps the queue as it was.
                if (auto it = q.find(value); it != q.end()) state.queue = it->second;
                else {
                    try {
                        state.queue = std::stoi(value);
                    } catch (const std::exception&) {
                        bad = true;
                    }
                }
            } else {
                known = false;
            }
            if (bad) Log::Warning("Shader '{}': unknown value '{}' for #pragma {}", shaderName, value, key);
            // A known key is blanked even when its value was bad, so the compiler does not see it.
            // The newline is still added below, which keeps the line count.
            if (known) line.clear();
        }
        out += line;
        out += '\n';
    }
    return out;
}

#ifdef __EMSCRIPTEN__
// GLSL ES forbids initialisers on uniforms: they are taken out of the source
// and the engine sets those values once the program links.
struct UniformDefault {
    std::string name;
    std::string type;
    std::vector<float> values;
};

std::string TakeUniformInitialisers(const std::string& source, std::vector<UniformDefault>& defaults) {
    // Groups: 1 is the declaration without its initialiser, 2 the type, 3 the name, 4 the value up
    // to the semicolon. The match is tied to the line's start, so one declaration per line is
    // handled; other types pass through unchanged.
    static const std::regex declaration(R"(^(\s*uniform\s+(float|vec2|vec3|vec4|mat4)\s+(\w+))\s*=\s*([^;]*);)");
    static const std::regex number(R"([-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?)");
    std::string out;
    std::istringstream in(source);
    std::string line;
    while (std::getline(in, line)) {
        std::smatch m;
        if (std::regex_search(line, m, declaration)) {
            UniformDefault d{m[3].str(), m[2].str(), {}};
            // The numbers are the constructor's arguments: the "4" of "vec4(1.0)" is none.
            std::string value = m[4].str();
            // With "vec4(1.0)" the bracket opens at 4 and closes at 8, so 3 characters from 5 are
            // kept: "1.0". A plain "0.5" has no bracket and is read whole.
            if (const auto open = value.find('('); open != std::string::npos)
                value = value.substr(open + 1, value.rfind(')') == std::string::npos ? std::string::npos
                                                                                     : value.rfind(')') - open - 1);
            for (std::sregex_iterator it(value.begin(), value.end(), number), end; it != end; ++it)
                d.values.push_back(std::stof(it->str()));
            // "uniform vec2 _Size = vec2(2.0, 3.0);" becomes "uniform vec2 _Size;" with the values
            // {2, 3}; anything after the semicolon stays on the line.
            line = m[1].str() + ";" + m.suffix().str();
            defaults.push_back(std::move(d));
        }
        out += line;
        out += '\n';
    }
    return out;
}

// glUniform calls act on the program in use, so this one is bound for the loop and the previous
// one put back. A uniform declared in both stages is listed twice; the fragment stage's entry
// comes later and wins.
void ApplyUniformDefaults(GLuint program, const std::vector<UniformDefault>& defaults) {
    GLint previous = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
    glUseProgram(program);
    for (const auto& d : defaults) {
        const GLint location = glGetUniformLocation(program, d.name.c_str());
        // The location is -1 when the linker dropped the uniform as unused.
        if (location < 0 || d.values.empty()) continue;
        // Component count: the digit in "vec3" gives 3.
        const std::size_t n = d.type == "float" ? 1 : d.type == "mat4" ? 16 : static_cast<std::size_t>(d.type[3] - '0');
        std::vector<float> v(n, 0.0f);
        if (d.values.size() == n) {
            v = d.values;
        } else if (d.type == "mat4") {
            // Steps of 5 hit elements 0, 5, 10 and 15 of the 16.
            for (std::size_t i = 0; i < 4; ++i) v[i * 5] = d.values[0];  // a scalar fills the diagonal
        } else {
            std::fill(v.begin(), v.end(), d.values[0]);  // a scalar fills the vector
        }
        if (d.type == "float") glUniform1f(location, v[0]);
        else if (d.type == "vec2") glUniform2fv(location, 1, v.data());
        else if (d.type == "vec3") glUniform3fv(location, 1, v.data());
        else if (d.type == "vec4") glUniform4fv(location, 1, v.data());
        else glUniformMatrix4fv(location, 1, GL_FALSE, v.data());
    }
    glUseProgram(static_cast<GLuint>(previous));
}
#endif

std::string StageSource(const std::string& body, const char* define) {
#ifdef __EMSCRIPTEN__
    // WebGL2 speaks GLSL ES 3.00, which has no default float precision in
    // the fragment stage.
    return std::string("#version 300 es\nprecision highp float;\nprecision highp int;\n#define ") + define +
           " 1\n#line 1\n" + body;
#else
    return std::string("#version 330 core\n#define ") + define + " 1\n#line 1\n" + body;
#endif
}

}  // namespace

std::shared_ptr<Shader> Shader::FromSource(std::string name, std::string vertex, std::string fragment) {
    std::shared_ptr<Shader> s(new Shader());
    s->_name = std::move(name);
    s->_vertex = TakePragmas(vertex, s->_state, s->_name);
    s->_fragment = TakePragmas(fragment, s->_state, s->_name);
    s->_vertex = StageSource(s->_vertex, "VERTEX");
    s->_fragment = StageSource(s->_fragment, "FRAGMENT");
    return s;
}

// Both stages get the same body, so whatever belongs to one stage, such as its main, must sit
// under #ifdef VERTEX or #ifdef FRAGMENT.
std::shared_ptr<Shader> Shader::FromCombinedSource(std::string name, std::string source) {
    std::shared_ptr<Shader> s(new Shader());
    s->_name = std::move(name);
    std::string body = TakePragmas(source, s->_state, s->_name);
    s->_vertex = StageSource(body, "VERTEX");
    s->_fragment = StageSource(body, "FRAGMENT");
    return s;
}

// Tries the name as given, then under "Shaders/". The result is cached under the name asked for,
// so "X" and "Shaders/X" get separate entries. A miss is not cached: the next call searches and
// logs again, and the caller must handle null.
std::shared_ptr<Shader> Shader::Find(std::string_view name) {
    auto& cache = Cache();
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    RenderAssets::RegisterLoaders();
    std::vector<std::string> paths{std::string(name)};
    if (name.rfind("Shaders/", 0) != 0) paths.push_back("Shaders/" + std::string(name));
    std::shared_ptr<Shader> shader;
    for (const std::string& path : paths)
        if ((shader = Resources::Load<Shader>(path))) break;
    if (!shader) {
        Log::Error("Shader '{}' not found: no {}.glsl or .vert/.frag pair in the content", name, paths.back());
        return nullptr;
    }
    cache.emplace(std::string(name), shader);
    return shader;
}

// Drops only the cache's references. Shaders held elsewhere live on, and a later Find asks
// Resources again.
void Shader::ClearCache() { Cache().clear(); }

// Held in the code, so it works when no content can be loaded. It needs only positions and the two
// matrices, and paints flat magenta on both sides of a face.
const std::shared_ptr<Shader>& Shader::errorShader() {
    static std::shared_ptr<Shader> s = FromCombinedSource("Hidden/Error", R"(
#pragma cull off
uniform mat4 _ObjectToWorld;
uniform mat4 _ViewProjection;
#ifdef VERTEX
in vec3 a_Position;
void main() { gl_Position = _ViewProjection * _ObjectToWorld * vec4(a_Position, 1.0); }
#endif
#ifdef FRAGMENT
out vec4 fragColor;
void main() { fragColor = vec4(1.0, 0.0, 1.0, 1.0); }
#endif
)");
    return s;
}

// Positions are used directly as clip coordinates, so the mesh must span -1 to 1 in x and y to
// cover the target. With the depth test at always and depth writes off, the copy ignores the
// target's depth and leaves it unchanged.
const std::shared_ptr<Shader>& Shader::blitShader() {
    static std::shared_ptr<Shader> s = FromCombinedSource("Hidden/BlitCopy", R"(
#pragma cull off
#pragma zwrite off
#pragma ztest always
#ifdef VERTEX
in vec3 a_Position;
in vec2 a_TexCoord;
out vec2 uv;
void main() { uv = a_TexCoord; gl_Position = vec4(a_Position.xy, 0.0, 1.0); }
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
in vec2 uv;
out vec4 fragColor;
void main() { fragColor = texture(_MainTex, uv); }
#endif
)");
    return s;
}

// Gives a new name the next index, so the first name gets 0 and the second 1, and returns the same
// id for it from then on.
int Shader::PropertyToID(std::string_view name) {
    PropertyIds& ids = Ids();
    std::string key(name);
    if (auto it = ids.byName.find(key); it != ids.byName.end()) return it->second;
    int id = static_cast<int>(ids.names.size());
    ids.names.push_back(key);
    ids.byName.emplace(std::move(key), id);
    return id;
}

// An unknown id gives the empty string. The reference points into the names vector, which may move
// when PropertyToID adds a name, so copy the text if it must outlast that.
const std::string& Shader::IDToProperty(int id) {
    static const std::string none;
    const PropertyIds& ids = Ids();
    return id >= 0 && id < static_cast<int>(ids.names.size()) ? ids.names[static_cast<std::size_t>(id)] : none;
}

void Shader::SetGlobal(const std::string& name, ShaderPropertyValue value) { Globals()[name] = std::move(value); }

// The pointer stays valid while other globals are added, since unordered_map does not move its
// elements, but it ends with ClearGlobal for this name or with ClearGlobals.
const ShaderPropertyValue* Shader::FindGlobal(const std::string& name) {
    auto& g = Globals();
    auto it = g.find(name);
    return it == g.end() ? nullptr : &it->second;
}

void Shader::ClearGlobal(const std::string& name) { Globals().erase(name); }

void Shader::ClearGlobals() { Globals().clear(); }

Shader::~Shader() { ReleaseGpu(); }

// Deletes the program only if its context is still the current one; after a change of epoch the
// same number could name another program. The sources stay, so Use can build again.
void Shader::ReleaseGpu() {
    if (_program && _epoch == GraphicsDevice::epoch() && GraphicsDevice::available()) glDeleteProgram(_program);
    _program = 0;
    _epoch = 0;
}

// Arrays are stored without "[0]", so look them up by the bare name. The pointer is good until the
// next Build, which refills _uniforms.
const Shader::Uniform* Shader::FindUniform(std::string_view name) const {
    for (const Uniform& u : _uniforms)
        if (u.name == name) return &u;
    return nullptr;
}

namespace {
// Returns 0 on failure with the driver's log in `error`; on success the caller owns the shader
// object and must delete it.
GLuint CompileStage(GLenum type, const std::string& source, std::string& error) {
    GLuint s = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &length);
        // The reported length includes the closing null, and the buffer keeps at least one byte
        // when there is no log. Trim reads through c_str(), so the text stops at that null.
        std::string log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
        glGetShaderInfoLog(s, length, nullptr, log.data());
        error = Trim(log.c_str());
        glDeleteShader(s);
        return 0;
    }
    return s;
}
}  // namespace

// Expects _program to be 0 on entry, because a nonzero value after the compile and link steps is
// what counts as success.
bool Shader::Build() {
    std::string error;
#ifdef __EMSCRIPTEN__
    std::vector<UniformDefault> defaults;
    const std::string vertex = TakeUniformInitialisers(_vertex, defaults);
    const std::string fragment = TakeUniformInitialisers(_fragment, defaults);
#else
    const std::string& vertex = _vertex;
    const std::string& fragment = _fragment;
#endif
    GLuint vs = CompileStage(GL_VERTEX_SHADER, vertex, error);
    if (!vs) {
        _error = "vertex stage: " + error;
    } else {
        GLuint fs = CompileStage(GL_FRAGMENT_SHADER, fragment, error);
        if (!fs) {
            _error = "fragment stage: " + error;
        } else {
            GLuint p = glCreateProgram();
            glAttachShader(p, vs);
            glAttachShader(p, fs);
            // Attribute locations take effect at link time, so they must be bound before
            // glLinkProgram. The fixed numbers let one vertex layout serve every shader built
            // here.
            glBindAttribLocation(p, 0, "a_Position");
            glBindAttribLocation(p, 1, "a_Normal");
            glBindAttribLocation(p, 2, "a_TexCoord");
            glBindAttribLocation(p, 3, "a_Color");
            glLinkProgram(p);
            // An attached shader is only marked for deletion and goes away with the program, so
            // nothing needs to keep its handle.
            glDeleteShader(fs);
            GLint ok = 0;
            glGetProgramiv(p, GL_LINK_STATUS, &ok);
            if (!ok) {
                GLint length = 0;
                glGetProgramiv(p, GL_INFO_LOG_LENGTH, &length);
                std::string log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
                glGetProgramInfoLog(p, length, nullptr, log.data());
                _error = "link: " + Trim(log.c_str());
                glDeleteProgram(p);
            } else {
                _program = p;
#ifdef __EMSCRIPTEN__
                ApplyUniformDefaults(p, defaults);
#endif
            }
        }
        glDeleteShader(vs);
    }
    if (!_program) {
        // Makes later Use calls return false at once instead of compiling and logging the same
        // error for every draw.
        _failed = true;
        Log::Error("Shader '{}' failed to build ({})", _name, _error);
        return false;
    }
    _epoch = GraphicsDevice::epoch();
    _uniforms.clear();
    GLint count = 0;
    glGetProgramiv(_program, GL_ACTIVE_UNIFORMS, &count);
#ifdef __EMSCRIPTEN__
    // Emscripten looks uniform locations up in the program in use.
    GLint previous = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
    glUseProgram(_program);
#endif
    for (GLint i = 0; i < count; ++i) {
        char name[256];
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(_program, static_cast<GLuint>(i), sizeof name, &length, &size, &type, name);
        Uniform u;
        u.name.assign(name, static_cast<std::size_t>(length));
        // GL reports an array as "_Values[0]"; it is stored as "_Values".
        if (u.name.size() > 3 && u.name.compare(u.name.size() - 3, 3, "[0]") == 0) u.name.resize(u.name.size() - 3);
        u.location = glGetUniformLocation(_program, name);
        u.type = type;
        u.count = size;
        // Active uniforms inside a uniform block have no location and cannot be set one by one.
        if (u.location < 0) continue;
        // Read right after linking, before any draw sets a value, so these are the source's
        // initialisers, or zero without one. A mat4 writes 16 floats into `defaults`; for an array
        // only the first element is read.
        switch (type) {
            case GL_FLOAT: case GL_FLOAT_VEC2: case GL_FLOAT_VEC3: case GL_FLOAT_VEC4: case GL_FLOAT_MAT3:
            case GL_FLOAT_MAT4:
                glGetUniformfv(_program, u.location, u.defaults);
                break;
            case GL_INT: case GL_BOOL:
                glGetUniformiv(_program, u.location, &u.defaultInt);
                break;
            default:
                break;
        }
        _uniforms.push_back(std::move(u));
    }
#ifdef __EMSCRIPTEN__
    glUseProgram(static_cast<GLuint>(previous));
#endif
    return true;
}

// Callers must check the result: false means that nothing was bound and the previous program is
// still in use.
bool Shader::Use() {
    if (!GraphicsDevice::available() || _failed) return false;
    if (_epoch != GraphicsDevice::epoch()) {
        // The old handle belongs to an earlier epoch, so it is dropped without glDeleteProgram.
        _program = 0;
        if (!Build()) return false;
    }
    glUseProgram(_program);
    return true;
}

}  // namespace Engine
