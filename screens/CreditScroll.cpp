/*
 * Fills a column of labels from text assets, stacks them inside a content rect and scrolls that
 * rect within this component's own rect, which serves as the viewport. Start runs Layout once, and
 * it must run again after a text changes, because the content height it writes decides the range
 * maxScroll reports. Layout and OnDrag both move the content through ScrollBy, the one place where
 * the position is clamped.
 */
#include "screens/CreditScroll.h"

#include <algorithm>

#include "engine/content/Resources.h"
#include "engine/content/TextAsset.h"
#include "engine/core/Log.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransformUtility.h"

namespace Vornik {

void CreditScroll::Start() { Layout(); }

void CreditScroll::Layout() {
    Engine::RectTransform* content = _content.get();
    if (!content) return;
    float offset = 0.0f;
    for (std::size_t i = 0; i < _labels.size(); ++i) {
        Quillmoor::UiTextBase* label = _labels[i].get();
        if (!label) continue;
        // A label without a path keeps its text, and so does one whose asset fails to load, after
        // a warning; both are still measured and stacked.
        if (i < _textPaths.size() && !_textPaths[i].empty()) {
            if (auto asset = Engine::Resources::Load<Engine::TextAsset>(_textPaths[i]))
                label->SetText(asset->text());
            else
                Engine::Log::Warning("Load Failed! path = " + _textPaths[i]);
        }
        // Layout reads the height straight after this rebuild, so the text has to be set by now.
        label->Rebuild();
        const float height = label->layout().size().y;
        auto* rect = dynamic_cast<Engine::RectTransform*>(label->transform());
        if (rect) {
            rect->SetAnchorMin(Engine::Vector2(0.0f, 1.0f));
            rect->SetAnchorMax(Engine::Vector2(1.0f, 1.0f));
            rect->SetPivot(Engine::Vector2(0.5f, 1.0f));
            rect->SetAnchoredPosition(Engine::Vector2(0.0f, -offset));
            rect->SetSizeDelta(Engine::Vector2(0.0f, height));
        }
        // The offset grows even when the label has no RectTransform to place, so its height stays
        // reserved in the column.
        offset += height + _spacing;
    }
    if (offset > 0.0f) offset -= _spacing;
    content->SetSizeDelta(Engine::Vector2(content->sizeDelta().x, offset));
    ScrollBy(0.0f);
}

float CreditScroll::scrollPosition() const { return _content ? _content->anchoredPosition().y : 0.0f; }

float CreditScroll::maxScroll() const {
    const Engine::RectTransform* content = _content.get();
    // Without a viewport the range is 0, so ScrollBy then holds the content at the top.
    if (!content || !_myRectTransform) return 0.0f;
    return std::max(0.0f, content->rect().height - _myRectTransform->rect().height);
}

void CreditScroll::ScrollBy(float dy) {
    Engine::RectTransform* content = _content.get();
    if (!content) return;
    // Larger y moves the content up and shows later text. With a range of 140, a step of 50 from
    // 120 stops at 140, and a step of -200 stops at 0.
    const float y = std::clamp(content->anchoredPosition().y + dy, 0.0f, maxScroll());
    content->SetAnchoredPosition(Engine::Vector2(content->anchoredPosition().x, y));
}

void CreditScroll::OnDrag(Engine::UI::PointerEventData& eventData) {
    if (!_myRectTransform) return;
    // Measured in the viewport's own units, so the content follows the finger
    // whatever the canvas scale.
    Engine::Vector2 now, before;
    if (!Engine::UI::RectTransformUtility::ScreenPointToLocalPointInRectangle(_myRectTransform, eventData.position(),
                                                                             now))
        return;
    // Both points are converted before they are subtracted, so the step is in viewport units
    // rather than screen pixels.
    if (!Engine::UI::RectTransformUtility::ScreenPointToLocalPointInRectangle(
            _myRectTransform, eventData.position() - eventData.delta(), before))
        return;
    ScrollBy(now.y - before.y);
}

}  // namespace Vornik
