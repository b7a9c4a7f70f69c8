/*
 * Stores shader values by name and supplies defaults for the gaps: the typed getters look a name
 * up through FindProperty and fall back to a neutral value when it is missing or of another kind.
 * Colours and vectors convert into each other on reading. Texture tiling is kept as an ordinary
 * vector property, so setting the scale or the offset rewrites half of it.
 */
#include "engine/render/Material.h"

namespace Engine {

Material::Material(std::shared_ptr<Shader> shader) : _shader(std::move(shader)) {
    // The name is taken once; a later SetShader leaves it alone.
    if (_shader) _name = _shader->name();
}

const std::shared_ptr<Shader>& Material::drawingShader() const {
    return _shader && _shader->isSupported() ? _shader : Shader::errorShader();
}

int Material::renderQueue() const {
    // Negative means unset, so SetRenderQueue(-1) hands the choice back to the shader.
    if (_renderQueue >= 0) return _renderQueue;
    return _shader ? _shader->renderState().queue : 2000;
}

void Material::SetTextureScale(const std::string& name, Vector2 scale) {
    // A missing value starts at scale 1 and offset 0, because GetVector's zero would collapse the
    // tiling. Scale (2, 2) on a new material stores (2, 2, 0, 0), and a later offset (0.5, 0)
    // makes it (2, 2, 0.5, 0).
    Vector4 st = FindProperty(name + "_ST") ? GetVector(name + "_ST") : Vector4(1, 1, 0, 0);
    st.x = scale.x;
    st.y = scale.y;
    SetVector(name + "_ST", st);
}

void Material::SetTextureOffset(const std::string& name, Vector2 offset) {
    Vector4 st = FindProperty(name + "_ST") ? GetVector(name + "_ST") : Vector4(1, 1, 0, 0);
    st.z = offset.x;
    st.w = offset.y;
    SetVector(name + "_ST", st);
}

const ShaderPropertyValue* Material::FindProperty(const std::string& name) const {
    auto it = _properties.find(name);
    return it == _properties.end() ? nullptr : &it->second;
}

float Material::GetFloat(const std::string& name) const {
    const auto* p = FindProperty(name);
    // SetInt stores a float too, so GetInt reads through here.
    const float* v = p ? std::get_if<float>(p) : nullptr;
    return v ? *v : 0.0f;
}

Color Material::GetColor(const std::string& name) const {
    const auto* p = FindProperty(name);
    if (!p) return Color::clear();
    if (const auto* c = std::get_if<Color>(p)) return *c;
    if (const auto* v = std::get_if<Vector4>(p)) return Color(*v);
    return Color::clear();
}

Vector4 Material::GetVector(const std::string& name) const {
    const auto* p = FindProperty(name);
    if (!p) return Vector4::zero();
    if (const auto* v = std::get_if<Vector4>(p)) return *v;
    if (const auto* c = std::get_if<Color>(p)) return Vector4(*c);
    return Vector4::zero();
}

Matrix4x4 Material::GetMatrix(const std::string& name) const {
    const auto* p = FindProperty(name);
    const Matrix4x4* m = p ? std::get_if<Matrix4x4>(p) : nullptr;
    return m ? *m : Matrix4x4::identity();
}

std::shared_ptr<Texture> Material::GetTexture(const std::string& name) const {
    const auto* p = FindProperty(name);
    const auto* t = p ? std::get_if<std::shared_ptr<Texture>>(p) : nullptr;
    return t ? *t : nullptr;
}

bool Material::HasProperty(const std::string& name) const {
    if (FindProperty(name)) return true;
    return _shader && _shader->FindUniform(name) != nullptr;
}

}  // namespace Engine
