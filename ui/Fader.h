#pragma once
#include <functional>
#include <memory>

#include "core/BehaviourBase.h"
#include "engine/core/Ref.h"
#include "engine/reflect/FieldList.h"
#include "engine/render/Camera.h"
#include "engine/tween/Tween.h"

namespace Engine {
class Material;
class Mesh;
class MeshFilter;
class MeshRenderer;
}  // namespace Engine

namespace Quillmoor {

// Fades one 3D character in or out as a whole: while fading, the character is
// drawn alone into a temporary texture (at a resolution that shrinks with the
// square of the alpha) and that picture is shown on a quad that fills the
// camera's view at the character's distance.
class Fader : public BehaviourBase {
    ENGINE_COMPONENT(Fader, BehaviourBase)
public:
    // The layer the character is moved to while fading; the camera's normal
    // culling mask is expected to leave it out.
    static constexpr int kWaterLayer = 4;
    static constexpr int kDefaultLayer = 0;

    Engine::Tween FadeIn(float duration, std::function<void()> onComplete = nullptr);
    Engine::Tween FadeOut(float duration, std::function<void()> onComplete = nullptr);
    // Completes a running fade without its callbacks first.
    Engine::Tween Fade(float startValue, float endValue, float duration, std::function<void()> onComplete = nullptr);

    Engine::Camera* camera() const { return _camera.get(); }
    void SetCamera(Engine::Camera* camera) { _camera = camera; }
    Engine::MeshRenderer* characterRenderer() const { return _renderer; }
    const std::shared_ptr<Engine::Mesh>& mesh() const { return _mesh; }
    const std::shared_ptr<Engine::Material>& material() const { return _material; }
    Engine::GameObject* fadeMeshObject() const { return _fadeMeshObject.get(); }
    const Engine::Tween& tween() const { return _tween; }

protected:
    void Awake() override;
    void AfterUpdates() override;

private:
    void DrawPicture(float f);

    Engine::Ref<Engine::Camera> _camera;
    Engine::Tween _tween;
    Engine::MeshRenderer* _renderer = nullptr;
    std::shared_ptr<Engine::Mesh> _mesh;
    std::shared_ptr<Engine::Material> _material;
    Engine::Ref<Engine::GameObject> _fadeMeshObject;
    Engine::MeshFilter* _filter = nullptr;

    static void DeclareFields(Engine::FieldList<Fader>& f);
};

}  // namespace Quillmoor
