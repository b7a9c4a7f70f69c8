/*
 * Animates a light between its resting state and given values, with one tween for colour and one
 * for intensity. TweenFrom jumps to the given values and returns to rest, while TweenTo starts at
 * rest and makes its target the new rest. The callbacks hold Ref handles and check them on each
 * use, so a tween that outlives the light leaves it alone.
 */
#include "graphics/LightBase.h"

#include "engine/core/GameObject.h"
#include "engine/reflect/FieldCodec.h"
#include "engine/tween/Tweens.h"

namespace Quillmoor {

void LightBase::Setup(Engine::Light* light) {
    _light = light;
    // A null light clears the reference but keeps the earlier resting values.
    if (!light) return;
    _baseColor = light->color();
    _baseIntensity = light->intensity();
}

Engine::Light* LightBase::EnsureLight() {
    if (!_light.get()) Setup(gameObject()->GetComponent<Engine::Light>());
    return _light.get();
}

void LightBase::TweenFrom(Engine::Color color, float intensity, float duration) {
    Engine::Light* light = EnsureLight();
    if (!light) return;
    light->SetColor(color);
    light->SetIntensity(intensity);
    Engine::Ref<Engine::Light> ref = light;
    Engine::Tweens::To([ref] { return ref.get() ? ref->color() : Engine::Color(); },
                       [ref](Engine::Color c) { if (ref.get()) ref->SetColor(c); }, _baseColor, duration)
        .SetLink(gameObject());
    Engine::Tweens::To([ref] { return ref.get() ? ref->intensity() : 0.0f; },
                       [ref](float v) { if (ref.get()) ref->SetIntensity(v); }, _baseIntensity, duration)
        .SetLink(gameObject());
}

void LightBase::TweenTo(Engine::Color color, float intensity, float duration) {
    Engine::Light* light = EnsureLight();
    if (!light) return;
    light->SetColor(_baseColor);
    light->SetIntensity(_baseIntensity);
    Engine::Ref<Engine::Light> ref = light;
    Engine::Ref<LightBase> self = this;
    // The resting colour changes only on completion, so a TweenFrom or TweenTo started before then
    // still uses the old one. Intensity follows the same rule below.
    Engine::Tweens::To([ref] { return ref.get() ? ref->color() : Engine::Color(); },
                       [ref](Engine::Color c) { if (ref.get()) ref->SetColor(c); }, color, duration)
        .SetLink(gameObject())
        .OnComplete([self, color] { if (self.get()) self->_baseColor = color; });
    Engine::Tweens::To([ref] { return ref.get() ? ref->intensity() : 0.0f; },
                       [ref](float v) { if (ref.get()) ref->SetIntensity(v); }, intensity, duration)
        .SetLink(gameObject())
        .OnComplete([self, intensity] { if (self.get()) self->_baseIntensity = intensity; });
}

// The resting state is declared beside the light because EnsureLight skips Setup when a light is
// already set.
void LightBase::DeclareFields(Engine::FieldList<LightBase>& f) {
    f.Add("_light", &LightBase::_light)
        .Add("_baseColor", &LightBase::_baseColor)
        .Add("_baseIntensity", &LightBase::_baseIntensity);
}

}  // namespace Quillmoor
