#pragma once
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector4.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderProperty.h"
#include "engine/render/Texture.h"

namespace Engine {

// A shader and the named values its uniforms take. Properties are kept by
// name whether or not the shader uses them, so a material can be filled
// before (or without) a GL context. A material without a shader, or whose
// shader does not build, draws with the magenta error shader.
class Material {
public:
    explicit Material(std::shared_ptr<Shader> shader);
    // A copy with the same shader and properties (per-renderer instances).
    Material(const Material& other) = default;
    Material& operator=(const Material&) = delete;
    static std::shared_ptr<Material> Create(std::shared_ptr<Shader> shader) {
        return std::make_shared<Material>(std::move(shader));
    }

    const std::string& name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    const std::shared_ptr<Shader>& shader() const { return _shader; }
    void SetShader(std::shared_ptr<Shader> shader) { _shader = std::move(shader); }
    // The shader that will actually draw: the error shader when ours is
    // missing or failed to build.
    const std::shared_ptr<Shader>& drawingShader() const;

    // The shader's queue (#pragma queue) unless set here; < 2500 is opaque.
    int renderQueue() const;
    void SetRenderQueue(int queue) { _renderQueue = queue; }

    void SetFloat(const std::string& name, float v) { _properties[name] = v; }
    void SetInt(const std::string& name, int v) { _properties[name] = static_cast<float>(v); }
    void SetColor(const std::string& name, Color v) { _properties[name] = v; }
    void SetVector(const std::string& name, Vector4 v) { _properties[name] = v; }
    void SetMatrix(const std::string& name, const Matrix4x4& v) { _properties[name] = v; }
    void SetTexture(const std::string& name, std::shared_ptr<Texture> v) { _properties[name] = std::move(v); }
    // Tiling and offset of a texture, read by shaders as <name>_ST (scale xy, offset zw).
    void SetTextureScale(const std::string& name, Vector2 scale);
    void SetTextureOffset(const std::string& name, Vector2 offset);

    // Values set here; a property that was never set (or holds another kind)
    // reads 0, transparent black, a zero vector, identity or empty.
    float GetFloat(const std::string& name) const;
    int GetInt(const std::string& name) const { return static_cast<int>(GetFloat(name)); }
    Color GetColor(const std::string& name) const;
    Vector4 GetVector(const std::string& name) const;
    Matrix4x4 GetMatrix(const std::string& name) const;
    std::shared_ptr<Texture> GetTexture(const std::string& name) const;
    // Set on this material, or a uniform of its (built) shader.
    bool HasProperty(const std::string& name) const;

    // "_Color" and "_MainTex", the names most shaders use.
    Color color() const { return GetColor("_Color"); }
    void SetColor(Color c) { SetColor("_Color", c); }
    std::shared_ptr<Texture> mainTexture() const { return GetTexture("_MainTex"); }
    void SetMainTexture(std::shared_ptr<Texture> t) { SetTexture("_MainTex", std::move(t)); }

    const std::unordered_map<std::string, ShaderPropertyValue>& properties() const { return _properties; }
    const ShaderPropertyValue* FindProperty(const std::string& name) const;

private:
    std::string _name;
    std::shared_ptr<Shader> _shader;
    int _renderQueue = -1;
    std::unordered_map<std::string, ShaderPropertyValue> _properties;
};

using MaterialPtr = std::shared_ptr<Material>;

}  // namespace Engine
