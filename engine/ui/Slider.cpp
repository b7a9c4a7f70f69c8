/*
 * Maps a pointer position to a value in a range, and the value back to the anchors of the fill and
 * handle rects. A press or drag goes through MayDrag and UpdateDrag to a fraction along the axis,
 * then through SetNormalizedValue to Set, where value changes are clamped, stored, drawn and
 * announced. Changes to the range or rounding pass the current value through Set again, since it
 * may no longer fit.
 */
#include "engine/ui/Slider.h"

#include <cmath>
#include <stdexcept>

#include "engine/reflect/FieldCodec.h"
#include "engine/ui/RectTransformUtility.h"

namespace Engine::UI {

void Slider::DeclareFields(FieldList<Slider>& f) {
    f.Add("_fillRect", &Slider::_fillRect)
        .Add("_handleRect", &Slider::_handleRect)
        .Add("_direction", &Slider::_direction)
        .Add("_minValue", &Slider::_minValue)
        .Add("_maxValue", &Slider::_maxValue)
        .Add("_wholeNumbers", &Slider::_wholeNumbers)
        .Add("_value", &Slider::_value);
}

void Slider::SetFillRect(RectTransform* rect) {
    _fillRect = rect;
    UpdateVisuals();
}

void Slider::SetHandleRect(RectTransform* rect) {
    _handleRect = rect;
    UpdateVisuals();
}

void Slider::SetDirection(Direction d) {
    if (d != Direction::LeftToRight && d != Direction::RightToLeft && d != Direction::BottomToTop &&
        d != Direction::TopToBottom)
        throw std::invalid_argument("Slider: unknown direction");
    _direction = d;
    UpdateVisuals();
}

void Slider::SetMinValue(float v) {
    _minValue = v;
    // Raising the minimum from 0 to 0.5 with a value of 0.2 moves the value to 0.5 and notifies
    // listeners.
    Set(_value, true);
    UpdateVisuals();
}

void Slider::SetMaxValue(float v) {
    _maxValue = v;
    Set(_value, true);
    // Needed even when the value stays: at 0.5, a maximum going from 1 to 2 moves the fraction
    // from 0.5 to 0.25, and Set returns early without drawing.
    UpdateVisuals();
}

void Slider::SetWholeNumbers(bool on) {
    _wholeNumbers = on;
    Set(_value, true);
    UpdateVisuals();
}

float Slider::ClampValue(float v) const {
    if (std::isnan(v)) v = _minValue;
    // Sorting the bounds lets minValue be the larger one, which runs the slider backwards.
    float lo = Mathf::Min(_minValue, _maxValue), hi = Mathf::Max(_minValue, _maxValue);
    v = Mathf::Clamp(v, lo, hi);
    if (_wholeNumbers) v = std::round(v);
    return v;
}

float Slider::normalizedValue() const {
    float range = _maxValue - _minValue;
    // Avoids dividing by a range of nearly zero. The range keeps its sign, so from 10 down to 0 a
    // value of 7.5 gives -2.5 / -10 = 0.25.
    if (std::fabs(range) < 1e-6f) return 0.0f;
    return Mathf::Clamp01((_value - _minValue) / range);
}

void Slider::SetNormalizedValue(float v) {
    if (std::isnan(v)) return;
    SetValue(Mathf::Lerp(_minValue, _maxValue, v));
}

void Slider::Set(float v, bool notify) {
    float next = ClampValue(v);
    // An unchanged value ends here, so a listener that sets the same value again does not cause
    // another event.
    if (next == _value) return;
    _value = next;
    // Drawn before notifying, so listeners find the anchors already at the new value.
    UpdateVisuals();
    if (notify) _onValueChanged.Invoke(_value);
}

void Slider::OnEnable() {
    Selectable::OnEnable();
    Set(_value, false);
    UpdateVisuals();
}

// At a fraction of 0.25 the fill spans 0 to 0.25 along the axis, or 0.75 to 1 when reversed; the
// handle's two anchors both sit at 0.25 or 0.75. Across the axis both rects keep anchors 0 and 1.
void Slider::UpdateVisuals() {
    float n = normalizedValue();
    int a = axis();
    if (RectTransform* fill = _fillRect.get()) {
        Vector2 min = Vector2::zero(), max = Vector2::one();
        if (reversed())
            min[a] = 1.0f - n;
        else
            max[a] = n;
        fill->SetAnchorMin(min);
        fill->SetAnchorMax(max);
    }
    if (RectTransform* handle = _handleRect.get()) {
        Vector2 min = Vector2::zero(), max = Vector2::one();
        min[a] = max[a] = reversed() ? 1.0f - n : n;
        handle->SetAnchorMin(min);
        handle->SetAnchorMax(max);
    }
}

bool Slider::MayDrag(const PointerEventData& e) const {
    return isActiveAndEnabled() && IsInteractable() && e.button() == PointerEventData::InputButton::Left;
}

void Slider::UpdateDrag(const PointerEventData& e) {
    RectTransform* handle = _handleRect.get();
    RectTransform* fill = _fillRect.get();
    // The parent of the handle, or of the fill without a handle, is the track that positions are
    // measured on.
    auto* area = dynamic_cast<RectTransform*>(handle ? handle->parent() : fill ? fill->parent() : nullptr);
    if (!area) return;
    Rect r = area->rect();
    int a = axis();
    float size = a == 0 ? r.width : r.height;
    if (size <= 0.0f) return;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(area, e.position(), local)) return;
    // Distance from the track's near edge as a fraction. With a width of 200, r.x at -100, no
    // offset and local.x at -50, this is 50 / 200 = 0.25, which a reversed slider turns into 0.75.
    float along = (a == 0 ? local.x - r.x - _offset.x : local.y - r.y - _offset.y) / size;
    along = Mathf::Clamp01(along);
    SetNormalizedValue(reversed() ? 1.0f - along : along);
}

void Slider::OnPointerDown(PointerEventData& e) {
    if (!MayDrag(e)) return;
    Selectable::OnPointerDown(e);
    // Drops the grab offset of the previous drag, so a press beside the handle moves the value
    // right to the pointer.
    _offset = Vector2::zero();
    // Grabbing the handle keeps it where the finger holds it instead of jumping its centre there.
    RectTransform* handle = _handleRect.get();
    Vector2 local;
    if (handle && RectTransformUtility::RectangleContainsScreenPoint(handle, e.position()) &&
        RectTransformUtility::ScreenPointToLocalPointInRectangle(handle, e.position(), local))
        _offset = local;
    else
        UpdateDrag(e);
}

void Slider::OnDrag(PointerEventData& e) {
    if (!MayDrag(e)) return;
    UpdateDrag(e);
}

void Slider::OnInitializePotentialDrag(PointerEventData& e) { e.SetUseDragThreshold(false); }

}  // namespace Engine::UI
