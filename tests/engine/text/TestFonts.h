#pragma once
// Installed fonts the text tests draw with. Both come from Debian packages that
// tools/packages.txt installs; a missing one fails the test with the package name.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/text/Font.h"
#include "engine/text/GlyphAtlas.h"
#include "engine/text/TextLayout.h"

namespace TextTest {

inline const std::shared_ptr<Engine::Font>& Japanese() {
    static std::shared_ptr<Engine::Font> font = Engine::Font::FindSystem("Noto Sans CJK JP");
    return font;
}

inline const std::shared_ptr<Engine::Font>& Latin() {
    static std::shared_ptr<Engine::Font> font = Engine::Font::FindSystem("DejaVu Sans");
    return font;
}

// A private copy of the Latin face, for tests that change its fallback chain.
inline std::shared_ptr<Engine::Font> FreshLatin() { return Engine::Font::LoadFile(Latin()->path(), Latin()->faceIndex()); }

class FontFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Japanese()) << "The font \"Noto Sans CJK JP\" is not installed: install the Debian package fonts-noto-cjk";
        ASSERT_TRUE(Latin()) << "The font \"DejaVu Sans\" is not installed: install the Debian package fonts-dejavu-core";
    }
};

// A fixture with an atlas and one layout over it.
class LayoutFixture : public FontFixture {
protected:
    Engine::GlyphAtlas atlas;
    Engine::TextLayout layout{atlas};

    void Lay(const std::shared_ptr<Engine::Font>& font, std::string_view text, float size = 20.0f) {
        layout.SetFont(font);
        layout.SetFontSize(size);
        layout.SetText(text);
        layout.Rebuild();
    }
    // Width of `text` on one line in the layout's current font and size.
    float Measure(std::string_view text) {
        Engine::GlyphAtlas scratchAtlas;
        Engine::TextLayout probe(scratchAtlas);
        probe.SetFont(layout.font());
        probe.SetFontSize(layout.fontSize());
        probe.SetWordWrap(false);
        probe.SetText(text);
        probe.Rebuild();
        return probe.size().x;
    }
    std::vector<std::string> LineTexts() const {
        std::vector<std::string> out;
        for (const auto& line : layout.lines())
            out.push_back(layout.displayText().substr(line.textStart, line.textEnd - line.textStart));
        return out;
    }
};

}  // namespace TextTest
