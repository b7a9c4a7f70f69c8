#pragma once
#include <memory>
#include <string_view>
#include <vector>

#include "core/BehaviourBase.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "graphics/Gradient.h"

namespace Quillmoor::Rendering {

// Fills a unit square with a vertical and a horizontal gradient combined per
// vertex. The grid lines sit on the gradients' keys, so per-vertex colour
// interpolation follows each gradient exactly, hard steps included. Needs a
// MeshFilter and a MeshRenderer on the same object.
class GradientMeshRenderer : public BehaviourBase {
    ENGINE_COMPONENT(GradientMeshRenderer, BehaviourBase)
public:
    enum class BlendMode { Multiply = 0, Add = 1 };

    static constexpr std::string_view kDefaultShaderName = "UI/Default";
    static constexpr std::string_view kDefaultMaterialName = "Gradient Material";
    static constexpr Engine::Vector3 kDefaultPivot{0.5f, 0.5f, 0.0f};

    static void DeclareFields(Engine::FieldList<GradientMeshRenderer>& f);

    // A new mesh of the two gradients shifted by -pivot, or empty when either
    // gradient is missing or has no colour keys.
    static std::shared_ptr<Engine::Mesh> GenerateMesh(BlendMode blendMode, const Gradient* verticalGradient,
                                                      const Gradient* horizontalGradient, Engine::Vector3 pivot);
    // The vertical gradient alone, across the full width.
    static std::shared_ptr<Engine::Mesh> GenerateVerticalGradientMesh(const Gradient* verticalGradient);
    // The keys the mesh puts grid lines on: the colour keys, closed at 0 and 1,
    // with every step of a fixed gradient doubled into a hard edge.
    static std::vector<GradientColorKey> GenerateColorKeyList(const Gradient& gradient);
    // Add: clamped sum of red, green and blue, opaque. Multiply: product, alpha
    // included. Throws std::logic_error for any other mode.
    static Engine::Color Blend(BlendMode brendMode, Engine::Color holizontalColor, Engine::Color verticalColor);

    const Gradient& verticalGradient() const { return _verticalGradient; }
    void SetVerticalGradient(Gradient gradient) { _verticalGradient = std::move(gradient); }
    const Gradient& holizontalGradient() const { return _holizontalGradient; }
    void SetHolizontalGradient(Gradient gradient) { _holizontalGradient = std::move(gradient); }
    BlendMode blendMode() const { return _blendMode; }
    void SetBlendMode(BlendMode mode) { _blendMode = mode; }
    // The last generated mesh.
    const std::shared_ptr<Engine::Mesh>& mesh() const { return _mesh; }

protected:
    void Awake() override;
    void Update() override;

private:
    void FindComponents();

    Gradient _verticalGradient;
    Gradient _holizontalGradient;
    BlendMode _blendMode = BlendMode::Multiply;
    Engine::Ref<Engine::MeshFilter> _myMeshFilter;
    Engine::Ref<Engine::MeshRenderer> _myMeshRenderer;
    std::shared_ptr<Engine::Mesh> _mesh;
    // What _mesh was made from: it is made again only when one of them changes.
    bool _generated = false;
    Gradient _generatedVertical;
    Gradient _generatedHorizontal;
    BlendMode _generatedBlendMode = BlendMode::Multiply;
};

}  // namespace Quillmoor::Rendering
