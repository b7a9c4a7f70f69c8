#pragma once
#include "engine/render/Shader.h"

namespace Engine {

class Texture;

// Writes material and default values into the uniforms of the bound GL
// program; shared by every path that draws with a material.
class ShaderUniforms {
public:
    // Binds `texture` (white when none) to the next texture unit for a sampler.
    static void SetSampler(const Shader::Uniform& u, Texture* texture, int& unit);
    static void SetValue(const Shader::Uniform& u, const ShaderPropertyValue& value, int& unit);
    // The shader's own default for a uniform no material sets.
    static void SetDefault(const Shader::Uniform& u, int& unit);
};

}  // namespace Engine
