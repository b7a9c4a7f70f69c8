/*
 * Turns a screen size into a layout scale factor, either a fixed value or one derived from the
 * ratios of the screen to the reference resolution. The setter refuses a reference that is not
 * positive and finite, because the computation divides by it.
 */
#include "engine/ui/CanvasScaler.h"

#include <cmath>
#include <stdexcept>

#include "engine/reflect/FieldCodec.h"

namespace Engine::UI {

void CanvasScaler::DeclareFields(FieldList<CanvasScaler>& f) {
    f.Add("_uiScaleMode", &CanvasScaler::_uiScaleMode)
        .Add("_referenceResolution", &CanvasScaler::_referenceResolution)
        .Add("_screenMatchMode", &CanvasScaler::_screenMatchMode)
        .Add("_matchWidthOrHeight", &CanvasScaler::_match)
        .Add("_scaleFactor", &CanvasScaler::_scaleFactor);
}

void CanvasScaler::SetReferenceResolution(Vector2 r) {
    // Written as !(x > 0) so that NaN, for which the comparison is false, is rejected along with
    // zero and negatives.
    if (!(r.x > 0.0f) || !(r.y > 0.0f) || !std::isfinite(r.x) || !std::isfinite(r.y))
        throw std::invalid_argument("CanvasScaler: reference resolution must be positive");
    _referenceResolution = r;
}

void CanvasScaler::SetMatchWidthOrHeight(float match) { _match = std::isnan(match) ? 0.0f : Mathf::Clamp01(match); }

void CanvasScaler::SetScaleFactor(float factor) {
    if (!(factor > 0.0f) || !std::isfinite(factor))
        throw std::invalid_argument("CanvasScaler: scale factor must be positive");
    _scaleFactor = factor;
}

// A 2160x1920 screen with a 1080x1920 reference has ratios 2 and 1. At match 0.5 their logs 1 and
// 0 blend to 0.5, giving about 1.41; Expand gives 1 and Shrink 2.
float CanvasScaler::ComputeScaleFactor(Vector2 size) const {
    if (_uiScaleMode == ScaleMode::ConstantPixelSize) return _scaleFactor;
    if (!(size.x > 0.0f) || !(size.y > 0.0f)) return 1.0f;
    float rw = size.x / _referenceResolution.x;
    float rh = size.y / _referenceResolution.y;
    switch (_screenMatchMode) {
        case ScreenMatchMode::MatchWidthOrHeight:
            // Blending in log space makes a 2x wider and a 2x taller screen
            // meet halfway at 1x, which a linear blend would not.
            return std::exp2(Mathf::Lerp(std::log2(rw), std::log2(rh), _match));
        case ScreenMatchMode::Expand:
            return Mathf::Min(rw, rh);
        case ScreenMatchMode::Shrink:
            return Mathf::Max(rw, rh);
    }
    return 1.0f;
}

}  // namespace Engine::UI
