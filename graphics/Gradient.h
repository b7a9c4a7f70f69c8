#pragma once
#include <vector>

#include "engine/math/Color.h"
#include "engine/reflect/FieldList.h"

namespace Quillmoor::Rendering {

// A colour at a position in [0, 1] of a gradient (alpha is taken from the alpha keys).
struct GradientColorKey {
    ENGINE_RECORD(GradientColorKey)
    static void DeclareFields(Engine::FieldList<GradientColorKey>& f);
    friend bool operator==(const GradientColorKey&, const GradientColorKey&) = default;

    Engine::Color color = Engine::Color::white();
    float time = 0.0f;
};

struct GradientAlphaKey {
    ENGINE_RECORD(GradientAlphaKey)
    static void DeclareFields(Engine::FieldList<GradientAlphaKey>& f);
    friend bool operator==(const GradientAlphaKey&, const GradientAlphaKey&) = default;

    float alpha = 1.0f;
    float time = 0.0f;
};

// Blend: linear between keys. Fixed: constant between keys, each span taking
// the colour of the key at or after it.
enum class GradientMode { Blend = 0, Fixed = 1 };

// Colour keys and alpha keys over [0, 1], each list sorted by time.
class Gradient {
    ENGINE_RECORD(Gradient)
public:
    static void DeclareFields(Engine::FieldList<Gradient>& f);

    // White and opaque from 0 to 1.
    Gradient();

    const std::vector<GradientColorKey>& colorKeys() const { return _colorKeys; }
    void SetColorKeys(std::vector<GradientColorKey> keys) { _colorKeys = std::move(keys); }
    const std::vector<GradientAlphaKey>& alphaKeys() const { return _alphaKeys; }
    void SetAlphaKeys(std::vector<GradientAlphaKey> keys) { _alphaKeys = std::move(keys); }
    void SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys) {
        _colorKeys = std::move(colorKeys);
        _alphaKeys = std::move(alphaKeys);
    }
    GradientMode mode() const { return _mode; }
    void SetMode(GradientMode mode) { _mode = mode; }

    // The colour at `time` (clamped to [0, 1]); white where a list has no keys.
    Engine::Color Evaluate(float time) const;

    friend bool operator==(const Gradient&, const Gradient&) = default;

private:
    std::vector<GradientColorKey> _colorKeys;
    std::vector<GradientAlphaKey> _alphaKeys;
    GradientMode _mode = GradientMode::Blend;
};

}  // namespace Quillmoor::Rendering
