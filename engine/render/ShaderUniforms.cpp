/*
 * Turns a property value or a stored default into the glUniform call that matches the uniform's GL
 * type. The calls act on the current program, so it has to be in use first. Samplers also consume
 * a texture unit from the caller's counter, which must carry on through all uniforms of a draw, or
 * two textures would share a unit.
 */
#include "engine/render/ShaderUniforms.h"

#include "engine/render/GlApi.h"

#include <algorithm>

#include "engine/render/Texture.h"
#include "engine/render/Texture2D.h"

namespace Engine {

void ShaderUniforms::SetSampler(const Shader::Uniform& u, Texture* texture, int& unit) {
    if (!texture) texture = Texture2D::whiteTexture().get();
    // Making the native texture may bind it; select the unit first and again after.
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    const GLuint name = texture->GetNativeTexture();
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    glBindTexture(GL_TEXTURE_2D, name);
    // A sampler uniform holds the unit's index, such as 2, not GL_TEXTURE2 or the texture's name.
    glUniform1i(u.location, unit++);
}

void ShaderUniforms::SetValue(const Shader::Uniform& u, const ShaderPropertyValue& value, int& unit) {
    if (u.type == GL_SAMPLER_2D) {
        const auto* t = std::get_if<std::shared_ptr<Texture>>(&value);
        // A value of another kind, like a null texture, ends up as white.
        SetSampler(u, t ? t->get() : nullptr, unit);
        return;
    }
    // Zeros fill what the value lacks: a float 5 sent to a vec4 arrives as (5, 0, 0, 0), while a
    // Vector4 sent to a vec3 loses its w.
    float f[16] = {};
    if (const auto* x = std::get_if<float>(&value)) {
        f[0] = *x;
    } else if (const auto* c = std::get_if<Color>(&value)) {
        f[0] = c->r; f[1] = c->g; f[2] = c->b; f[3] = c->a;
    } else if (const auto* v = std::get_if<Vector4>(&value)) {
        f[0] = v->x; f[1] = v->y; f[2] = v->z; f[3] = v->w;
    } else if (const auto* m = std::get_if<Matrix4x4>(&value)) {
        std::copy(m->m, m->m + 16, f);
    }
    switch (u.type) {
        case GL_FLOAT: glUniform1f(u.location, f[0]); break;
        // The cast truncates toward zero, so 2.9 becomes 2 and 0.5 sets a bool to false.
        case GL_INT: case GL_BOOL: glUniform1i(u.location, static_cast<int>(f[0])); break;
        case GL_FLOAT_VEC2: glUniform2fv(u.location, 1, f); break;
        case GL_FLOAT_VEC3: glUniform3fv(u.location, 1, f); break;
        case GL_FLOAT_VEC4: glUniform4fv(u.location, 1, f); break;
        case GL_FLOAT_MAT4: glUniformMatrix4fv(u.location, 1, GL_FALSE, f); break;
        default: break;
    }
}

void ShaderUniforms::SetDefault(const Shader::Uniform& u, int& unit) {
    switch (u.type) {
        case GL_SAMPLER_2D: SetSampler(u, nullptr, unit); break;
        case GL_FLOAT: glUniform1f(u.location, u.defaults[0]); break;
        // Integer defaults have their own field, since a float cannot hold every int above 2^24
        // exactly.
        case GL_INT: case GL_BOOL: glUniform1i(u.location, u.defaultInt); break;
        case GL_FLOAT_VEC2: glUniform2fv(u.location, 1, u.defaults); break;
        case GL_FLOAT_VEC3: glUniform3fv(u.location, 1, u.defaults); break;
        case GL_FLOAT_VEC4: glUniform4fv(u.location, 1, u.defaults); break;
        // Reads the first nine floats, packed without padding between columns.
        case GL_FLOAT_MAT3: glUniformMatrix3fv(u.location, 1, GL_FALSE, u.defaults); break;
        case GL_FLOAT_MAT4: glUniformMatrix4fv(u.location, 1, GL_FALSE, u.defaults); break;
        default: break;
    }
}

}  // namespace Engine
