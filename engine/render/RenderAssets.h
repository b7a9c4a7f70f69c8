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
//             x is mirrored and faces re-wound, so the model keeps its look)
//   Material  "Materials/Tile" <- .mat, JSON:
//             {"shader": "Shaders/Lit", "renderQueue": 3000,
//              "floats": {"_Glossiness": 16}, "colors": {"_Color": [1, 0, 0, 1] or "#FF0000"},
//              "vectors": {"_MainTex_ST": [2, 2, 0, 0]}, "textures": {"_MainTex": "Textures/Wood"}}
//   Sprite    "UI/Button"      <- .sprite, JSON {"texture": "UI/Atlas", "rect": [x, y, w, h],
//             "pivot": [0.5, 0.5], "border": [l, b, r, t], "pixelsPerUnit": 100},
//             or an image file (the whole texture)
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
