#pragma once
#include <memory>
#include <variant>

#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector4.h"
#include "engine/render/Texture.h"

namespace Engine {

// One value a material or the global table hands to a shader uniform of the
// same name.
using ShaderPropertyValue = std::variant<float, Color, Vector4, Matrix4x4, std::shared_ptr<Texture>>;

}  // namespace Engine
