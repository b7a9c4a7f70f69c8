#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "engine/render/Mesh.h"

namespace Engine {

// Teaches the resource store to load the renderer's assets by content path:
//   Shader    "Shaders/Unlit"  <- Unlit.glsl, or Unlit.vert with Unlit.frag
//   Texture2D (and Texture) "Textures/Wood" <- .png, .jpg, .tga, .bmp
//   Mesh      "Models/Kawara"  <- .obj (converted to the left-handed axes:
//             x is mirrored and faces re-wound, so a model exported facing
//             -z still faces the default camera)
// Idempotent; cameras, the window backend and Shader::Find call it.
class RenderAssets {
public:
    static void RegisterLoaders();
    // Wavefront OBJ text to a mesh: v / vt / vn / f (polygons become fans),
    // each `usemtl` starting a sub-mesh. Null (with an error naming `name`)
    // for text that has no faces or broken indices.
    static std::shared_ptr<Mesh> ParseObj(std::string_view text, const std::string& name);
};

}  // namespace Engine
