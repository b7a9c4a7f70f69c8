#pragma once
#include "engine/reflect/EnumNames.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Ref.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace Engine::UI {

// A value between minValue and maxValue set by pressing or dragging along the
// slider. The fill rect's anchors span from the start to the value and the
// handle rect's anchors sit at the value, so both follow their parents' size.
class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
    ENGINE_COMPONENT(Slider, Selectable)

public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
    friend ENGINE_ENUM_NAMES(Direction, {Direction::LeftToRight, "LeftToRight"}, {Direction::RightToLeft, "RightToLeft"},
                             {Direction::BottomToTop, "BottomToTop"}, {Direction::TopToBottom, "TopToBottom"})

    RectTransform* fillRect() const { return _fillRect.get(); }
    void SetFillRect(RectTransform* rect);
    RectTransform* handleRect() const { return _handleRect.get(); }
    void SetHandleRect(RectTransform* rect);
    Direction direction() const { return _direction; }
    void SetDirection(Direction d);

    float minValue() const { return _minValue; }
    void SetMinValue(float v);
    float maxValue() const { return _maxValue; }
    void SetMaxValue(float v);
    // Values snap to whole numbers.
    bool wholeNumbers() const { return _wholeNumbers; }
    void SetWholeNumbers(bool on);

    float value() const { return _value; }
    // Clamps (and rounds) the value; raises onValueChanged when it changed.
    void SetValue(float v) { Set(v, true); }
    void SetValueWithoutNotify(float v) { Set(v, false); }
    // The value as a fraction of the range (0 for an empty range).
    float normalizedValue() const;
    void SetNormalizedValue(float v);

    UIEvent<float>& onValueChanged() { return _onValueChanged; }

    void OnPointerDown(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnInitializePotentialDrag(PointerEventData& eventData) override;

protected:
    void OnEnable() override;

private:
    void Set(float v, bool notify);
    float ClampValue(float v) const;
    void UpdateVisuals();
    void UpdateDrag(const PointerEventData& eventData);
    bool MayDrag(const PointerEventData& eventData) const;
    int axis() const { return _direction == Direction::LeftToRight || _direction == Direction::RightToLeft ? 0 : 1; }
    bool reversed() const { return _direction == Direction::RightToLeft || _direction == Direction::TopToBottom; }

    Ref<RectTransform> _fillRect, _handleRect;
    Direction _direction = Direction::LeftToRight;
    float _minValue = 0.0f;
    float _maxValue = 1.0f;
    bool _wholeNumbers = false;
    float _value = 0.0f;
    Vector2 _offset;
    UIEvent<float> _onValueChanged;

    static void DeclareFields(FieldList<Slider>& f);
};

}  // namespace Engine::UI
