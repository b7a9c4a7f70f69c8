#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Color.h"

namespace Engine {

// The colour of the display text from byte `start` on, up to the next span.
struct ColorSpan {
    std::uint32_t start = 0;
    Color color;
};

// Colour markup of labels: <color=#rrggbb> or <color=#rrggbbaa> ... </color>,
// nestable, tag names in any case. A tagged run takes the tag's red, green and
// blue; its alpha is the tag's times the label's, so fading a label fades its
// coloured words too. A tag left open colours the rest of the text. Any other
// '<' (unknown or malformed tags, a </color> with nothing open) is plain text.
class RichText {
public:
    // Writes `source` without its colour tags into `text` and the colours into
    // `spans` (first span at 0, in order, adjacent spans differ). Reuses the
    // capacity of both, so parsing allocates nothing once they are warm.
    void Parse(std::string_view source, Color baseColor, std::string& text, std::vector<ColorSpan>& spans);

private:
    std::vector<Color> _stack;
};

}  // namespace Engine
