/*
 * Splits marked-up source into display text and colour spans in one pass from left to right. Parse
 * copies the stretches between '<' characters, keeps the colours of open tags on a stack and
 * passes colour changes to SetColor. A span starts at the length of the output so far, so text
 * must be appended before the colour after it is set.
 */
#include "engine/text/RichText.h"

#include <cctype>

namespace Engine {

namespace {

// Folds `s` alone, so `prefix` must be given in lower case.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

// A span already starting here covers no text yet and is overwritten. In
// "a<color=#ff0000></color>b" the red span at 1 turns back to the base colour, equals the span
// before it and is popped.
void SetColor(std::string& text, std::vector<ColorSpan>& spans, Color color) {
    const auto at = static_cast<std::uint32_t>(text.size());
    if (!spans.empty() && spans.back().start == at) {
        spans.back().color = color;
        if (spans.size() > 1 && spans[spans.size() - 2].color == color) spans.pop_back();
    } else if (spans.empty() || spans.back().color != color) {
        spans.push_back({at, color});
    }
}

}  // namespace

void RichText::Parse(std::string_view source, Color baseColor, std::string& text, std::vector<ColorSpan>& spans) {
    constexpr std::string_view kOpen = "<color=";
    constexpr std::string_view kClose = "</color>";
    text.clear();
    spans.clear();
    _stack.clear();
    spans.push_back({0, baseColor});

    std::size_t i = 0;
    while (i < source.size()) {
        const std::size_t lt = source.find('<', i);
        if (lt == std::string_view::npos) {
            text.append(source.substr(i));
            break;
        }
        text.append(source.substr(i, lt - i));
        const std::string_view rest = source.substr(lt);
        if (StartsWithNoCase(rest, kClose) && !_stack.empty()) {
            _stack.pop_back();
            SetColor(text, spans, _stack.empty() ? baseColor : _stack.back());
            i = lt + kClose.size();
            continue;
        }
        if (StartsWithNoCase(rest, kOpen)) {
            const std::size_t gt = rest.find('>');
            const std::string_view value = gt == std::string_view::npos ? std::string_view() : rest.substr(kOpen.size(), gt - kOpen.size());
            if (!value.empty() && value.front() == '#') {
                if (auto tagColor = Color::FromHex(value)) {
                    // Scales by the label's alpha, not by an enclosing tag's.
                    tagColor->a *= baseColor.a;
                    _stack.push_back(*tagColor);
                    SetColor(text, spans, *tagColor);
                    i = lt + gt + 1;
                    continue;
                }
            }
        }
        text.push_back('<');
        i = lt + 1;
    }
}

}  // namespace Engine
