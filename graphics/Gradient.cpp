/*
 * Samples colour and alpha separately from two key lists and joins them into one colour. Evaluate
 * clamps the position, lets Span find the surrounding pair of keys in each list, then either
 * blends that pair or takes the later key whole. Span scans from the front and stops at the first
 * match, so both lists must already be sorted by time.
 */
#include "graphics/Gradient.h"

#include <cstddef>

#include "engine/math/Mathf.h"
#include "engine/reflect/FieldCodec.h"

namespace Quillmoor::Rendering {

namespace {

// Index of the first key at or after t (the last key when none is), and the
// blend factor from the key before it.
template <class Key> std::size_t Span(const std::vector<Key>& keys, float t, float& blend) {
    blend = 1.0f;
    std::size_t i = 0;
    while (i + 1 < keys.size() && keys[i].time < t) ++i;
    // Keys at 0.2 and 0.6 with t = 0.3 give i = 1 and blend 0.1 / 0.4 = 0.25. Before the first key
    // or past the last one blend stays 1, so the end key's value holds.
    if (i > 0 && keys[i].time >= t) {
        const float from = keys[i - 1].time, to = keys[i].time;
        blend = to > from ? (t - from) / (to - from) : 1.0f;
    }
    return i;
}

}  // namespace

Gradient::Gradient()
    : _colorKeys{{Engine::Color::white(), 0.0f}, {Engine::Color::white(), 1.0f}},
      _alphaKeys{{1.0f, 0.0f}, {1.0f, 1.0f}} {}

Engine::Color Gradient::Evaluate(float time) const {
    const float t = Engine::Mathf::Clamp01(time);
    const bool fixed = _mode == GradientMode::Fixed;
    Engine::Color result = Engine::Color::white();
    if (!_colorKeys.empty()) {
        float blend = 1.0f;
        const std::size_t i = Span(_colorKeys, t, blend);
        result = _colorKeys[i].color;
        if (!fixed && i > 0 && blend < 1.0f) result = Engine::Color::Lerp(_colorKeys[i - 1].color, result, blend);
    }
    // Drops whatever alpha the colour keys carried; with no alpha keys the result stays opaque.
    result.a = 1.0f;
    if (!_alphaKeys.empty()) {
        float blend = 1.0f;
        const std::size_t i = Span(_alphaKeys, t, blend);
        result.a = _alphaKeys[i].alpha;
        if (!fixed && i > 0 && blend < 1.0f) result.a = Engine::Mathf::Lerp(_alphaKeys[i - 1].alpha, result.a, blend);
    }
    return result;
}

void GradientColorKey::DeclareFields(Engine::FieldList<GradientColorKey>& f) {
    f.Add("color", &GradientColorKey::color).Add("time", &GradientColorKey::time);
}

void GradientAlphaKey::DeclareFields(Engine::FieldList<GradientAlphaKey>& f) {
    f.Add("alpha", &GradientAlphaKey::alpha).Add("time", &GradientAlphaKey::time);
}

void Gradient::DeclareFields(Engine::FieldList<Gradient>& f) {
    f.Add("colorKeys", &Gradient::_colorKeys).Add("alphaKeys", &Gradient::_alphaKeys).Add("mode", &Gradient::_mode);
}

}  // namespace Quillmoor::Rendering
