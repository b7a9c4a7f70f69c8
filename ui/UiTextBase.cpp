/*
 * Fills a label from the text table and keeps its drawn colour equal to its own colour times the
 * tint of a graphic above it. Awake records the authored colours, SetColor replaces the recorded
 * one, and Update recomputes the product when either factor has changed.
 */
#include "ui/UiTextBase.h"

#include "engine/reflect/FieldCodec.h"
#include "engine/reflect/TypeRegistry.h"
#include "ui/TextBase.h"
#include "ui/TextData.h"
#include "ui/WorldTextBase.h"

namespace Quillmoor {

void RegisterTextTypes() {
    Engine::TypeRegistry::Register<UiTextBase>();
    Engine::TypeRegistry::Register<TextBase>();
    Engine::TypeRegistry::Register<WorldTextBase>();
}

// Starts at the parent so that the label, itself a graphic, cannot become its own tint source.
Engine::UI::Graphic* UiTextBase::FindParentGraphic(const Engine::Transform* self) {
    const Engine::Transform* parent = self ? self->parent() : nullptr;
    return parent ? parent->GetComponentInParent<Engine::UI::Graphic>() : nullptr;
}

void UiTextBase::Awake() {
    Text::Awake();
    UpdateTextFromTextData();
    // The qualified call matters: the label's own color() would return _baseColor, which is still
    // the default white here.
    _baseColor = Text::color();
    _baseOutlineColor = outlineColor();
    if (transform()->parent()) {
        _parentCanvasRenderer = FindParentGraphic(transform());
        _isDirtyParent = true;
    }
}

void UiTextBase::UpdateTextFromTextData() {
    const std::string& localized = TextData::Get(_textKey);
    if (localized.empty() || localized == text()) return;
    SetText(localized);
    SetAllDirty();
    // Built now, also when inactive, so a measure taken before the first frame sees the new text.
    Rebuild();
}

void UiTextBase::SetColor(const Engine::Color& color) {
    if (color == _baseColor) return;
    _baseColor = color;
    _isDirty = true;
    Text::SetColor(color);
}

void UiTextBase::Update() {
    Text::Update();
    if (_isDirtyParent) {
        _parentCanvasRenderer = FindParentGraphic(transform());
        _isDirtyParent = false;
    }
    const Engine::UI::Graphic* parent = _parentCanvasRenderer.get();
    const Engine::Color parentColor = parent ? parent->canvasRenderer().GetColor() : Engine::Color::white();
    if (parentColor != _parentColorOld) {
        _isDirty = true;
    } else if (!_isDirty) {
        return;
    }
    // Multiplies from _baseColor, not from the drawn colour, so tints do not compound: a base
    // alpha of 0.8 under 0.5 gives 0.4 on each recompute.
    Text::SetColor(_baseColor * parentColor);
    _isDirty = false;
    _parentColorOld = parentColor;
}

void UiTextBase::DeclareFields(Engine::FieldList<UiTextBase>& f) {
    f.Add("_textKey", &UiTextBase::_textKey);
}

}  // namespace Quillmoor
