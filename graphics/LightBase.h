#pragma once
#include "core/BehaviourBase.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/render/Light.h"

namespace Quillmoor {

// Drives a light's colour and intensity: a flash that falls back to the
// resting state, or a move to a new resting state. The tweens are not kept:
// a second one started while the first runs writes alongside it.
class LightBase : public BehaviourBase {
    ENGINE_COMPONENT(LightBase, BehaviourBase)
public:
    static void DeclareFields(Engine::FieldList<LightBase>& f);

    // Takes `light`'s present colour and intensity as the resting state.
    void Setup(Engine::Light* light);
    void TweenFrom(Engine::Color color, float intensity, float duration);
    void TweenTo(Engine::Color color, float intensity, float duration);

    Engine::Light* light() const { return _light.get(); }
    Engine::Color baseColor() const { return _baseColor; }
    float baseIntensity() const { return _baseIntensity; }

private:
    // Falls back to the light on this object when none was set up.
    Engine::Light* EnsureLight();

    Engine::Ref<Engine::Light> _light;
    Engine::Color _baseColor = Engine::Color::white();
    float _baseIntensity = 1.0f;
};

}  // namespace Quillmoor
