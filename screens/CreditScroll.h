#pragma once
#include <string>
#include <vector>

#include "core/UIBehaviourBase.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Ref.h"
#include "engine/reflect/FieldList.h"
#include "engine/ui/EventHandlers.h"
#include "ui/UiTextBase.h"

namespace Vornik {

// A viewport of long texts that the player drags up and down: each label is
// filled from its text file, the labels are stacked top to bottom in the
// content rect, and the content moves with the finger, kept inside its range.
// The credits keep their notices in content files, so a notice is updated
// without touching a layout.
class CreditScroll : public Quillmoor::UIBehaviourBase, public Engine::UI::IDragHandler {
    ENGINE_COMPONENT(CreditScroll, Quillmoor::UIBehaviourBase)
public:
    // Moves the content by `dy` canvas units (positive: further down the texts).
    void ScrollBy(float dy);
    float scrollPosition() const;
    // How far the content can move: its height beyond the viewport's.
    float maxScroll() const;
    // Fills the labels and stacks them again (after a text changed).
    void Layout();

    Engine::RectTransform* content() const { return _content.get(); }
    const std::vector<Engine::Ref<Quillmoor::UiTextBase>>& labels() const { return _labels; }

    void OnDrag(Engine::UI::PointerEventData& eventData) override;

protected:
    void Start() override;

private:
    Engine::Ref<Engine::RectTransform> _content;
    std::vector<Engine::Ref<Quillmoor::UiTextBase>> _labels;
    // Content paths of the label texts, one per label; an empty or missing
    // one leaves the label as authored.
    std::vector<std::string> _textPaths;
    float _spacing = 40.0f;

    static void DeclareFields(Engine::FieldList<CreditScroll>& f) {
        f.Add("_content", &CreditScroll::_content)
            .Add("_labels", &CreditScroll::_labels)
            .Add("_textPaths", &CreditScroll::_textPaths)
            .Add("_spacing", &CreditScroll::_spacing);
    }
};

}  // namespace Vornik
