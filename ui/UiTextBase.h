#pragma once
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/ui/Text.h"
#include "ui/CompositeFormat.h"

namespace Quillmoor {

// The interface label of every screen. At creation it shows the text of its
// text key in the current language (a label without a key, or with a key the
// table lacks, keeps its authored text). Its colour is multiplied by the tint
// of the nearest graphic above it, so a caption dims with its button.
class UiTextBase : public Engine::UI::Text {
    ENGINE_COMPONENT(UiTextBase, Engine::UI::Text)

public:
    const std::string& textKey() const { return _textKey; }
    void SetTextKey(std::string key) { _textKey = std::move(key); }

    // The label's own colour, before the parent's tint. These hide the
    // graphic's colour accessors: the graphic holds the tinted colour.
    Engine::Color color() const { return _baseColor; }
    void SetColor(const Engine::Color& color);
    // The outline colour the label was authored with.
    Engine::Color baseOutlineColor() const { return _baseOutlineColor; }
    bool isDirty() const { return _isDirty; }

    // Shows the table's text for the key; nothing when it is empty or already shown.
    void UpdateTextFromTextData();

    // Writes a composite format (see CompositeFormat) into the label through
    // a buffer it keeps, so a label rewritten every frame allocates nothing once warm.
    // A malformed format (a damaged text table) is logged once and shown as it
    // stands, rather than ending the game the first time a screen uses it.
    template <class... Args> void SetFormattedText(std::string_view format, const Args&... args) {
        try {
            CompositeFormat::FormatTo(_formatBuffer, format, args...);
        } catch (const std::invalid_argument& e) {
            if (_failedFormat != format) {
                _failedFormat.assign(format);
                Engine::Log::Error("Malformed text format \"{}\": {}", format, e.what());
            }
            _formatBuffer.assign(format);
        }
        SetText(_formatBuffer);
    }

protected:
    void Awake() override;
    void Update() override;

private:
    static Engine::UI::Graphic* FindParentGraphic(const Engine::Transform* self);

    std::string _textKey;
    std::string _failedFormat;
    Engine::Color _baseColor = Engine::Color::white();
    Engine::Color _baseOutlineColor = Engine::Color::black();
    Engine::Color _parentColorOld = Engine::Color::white();
    bool _isDirty = false;
    bool _isDirtyParent = false;
    // The graphic whose canvas renderer carries the parent tint.
    Engine::Ref<Engine::UI::Graphic> _parentCanvasRenderer;
    std::string _formatBuffer;

    static void DeclareFields(Engine::FieldList<UiTextBase>& f);
};

// Registers the text components that templates may carry.
void RegisterTextTypes();

}  // namespace Quillmoor
