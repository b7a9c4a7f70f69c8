#pragma once
#include <string>

#include "engine/ui/Text.h"

namespace Quillmoor {

// A plain label whose text reads back without its markup: "<b>Go</b>" reads
// "Go". Writing is the label's own.
class TextBase : public Engine::UI::Text {
    ENGINE_COMPONENT(TextBase, Engine::UI::Text)

public:
    // The text with every tag ("<...>", shortest match) removed.
    std::string text() const;
    // The text as written, tags included.
    const std::string& rawText() const { return Text::text(); }
};

}  // namespace Quillmoor
