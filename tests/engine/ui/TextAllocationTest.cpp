// A label prepared ahead of play with the texts it will show draws them later
// without touching the heap: no glyph rasterised, no layout or mesh grown.
#include <string>

#include "CountingAllocator.h"
#include "UiFixture.h"
#include "engine/text/GlyphAtlas.h"
#include "engine/ui/Text.h"

using namespace UiTest;

namespace {

class TextAllocationTest : public UiWorld {
protected:
    void SetUp() override {
        UiWorld::SetUp();
        if (!Text::defaultFont()) GTEST_SKIP() << "no system font for labels";
        canvas = MakeCanvas();
    }
    // A size and outline no other test draws at, so that every glyph is new to the shared atlas.
    Text* MakeLabel(float size) {
        Text* t = MakeElement("Label", canvas->transform(), Vector2(0.5f, 0.5f), Vector2(), Vector2(500, 300))
                      ->AddComponent<Text>();
        t->SetFontSize(size);
        t->SetOutlineWidth(2.0f);
        t->SetText("0");
        t->Rebuild();
        return t;
    }
    Canvas* canvas = nullptr;
};

constexpr const char* kLine = "よし、その調子じゃ。\n次は <color=#ff0000>赤い瓦</color> に気をつけよ！";
constexpr const char* kNumbers = "1,234,567,890 残り 9:58.76";

TEST_F(TextAllocationTest, APreparedTextIsShownWithoutAllocating) {
    Text* t = MakeLabel(41.25f);
    t->ReserveText(64);
    t->Prepare(kLine);
    t->Prepare(kNumbers);
    // Preparing leaves what the label shows as it was.
    EXPECT_EQ(t->text(), "0");
    EXPECT_TRUE(t->verticesDirty());
    t->Rebuild();
    EXPECT_EQ(t->mesh().currentVertCount(), 8);  // "0" and its outline

    const std::size_t glyphs = Text::sharedAtlas().glyphCount();
    for (const char* shown : {kLine, "9,876,543", kNumbers, "残り 0:01.02", kLine}) {
        SCOPED_TRACE(shown);
        TestAlloc::CountAllocations count;
        t->SetText(shown);
        t->Rebuild();
        EXPECT_EQ(count.count(), 0);
    }
    EXPECT_EQ(Text::sharedAtlas().glyphCount(), glyphs);
}

// The same texts on a label nobody prepared: the first showing rasterises
// and grows (what play did in its frames before), later showings do not.
TEST_F(TextAllocationTest, AnUnpreparedTextAllocatesTheFirstTimeItIsShown) {
    Text* t = MakeLabel(43.75f);
    t->ReserveText(64);
    long first = 0;
    {
        TestAlloc::CountAllocations count;
        t->SetText(kLine);
        t->Rebuild();
        first = count.count();
    }
    EXPECT_GT(first, 0);
    t->SetText("0");
    t->Rebuild();
    TestAlloc::CountAllocations count;
    t->SetText(kLine);
    t->Rebuild();
    EXPECT_EQ(count.count(), 0);
}

}  // namespace
