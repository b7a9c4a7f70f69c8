/*
 * Builds labels on a canvas in a fresh world and checks the layout, mesh and texture runs they
 * produce. Changing a label marks it dirty, and Rebuild turns its text and settings into quads and
 * clears the mark, so the cases configure a label first, call Rebuild, and then read the mesh.
 * Glyph images live in an atlas shared by all labels, which means an earlier label can decide
 * where a later one finds its glyphs; the page test depends on that order. Label cases are skipped
 * when the system offers no font, while the VertexHelper case needs neither font nor world.
 */
#include <algorithm>
#include <map>
#include <string>
#include <limits>
#include <stdexcept>

#include "UiFixture.h"
#include "engine/content/TemplateReader.h"
#include "engine/content/TemplateWriter.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/UiCanvasRenderer.h"
#include "engine/text/Font.h"
#include "engine/text/GlyphAtlas.h"
#include "engine/ui/Text.h"
#include "engine/ui/UITypes.h"

using namespace UiTest;

namespace {

// Bounds start inverted, minimum at the largest float and maximum at the lowest, so the first
// vertex replaces all four values. A mesh without vertices leaves them inverted, which is why
// callers must not measure an empty label.
struct Box {
    float xMin = std::numeric_limits<float>::max(), yMin = std::numeric_limits<float>::max();
    float xMax = std::numeric_limits<float>::lowest(), yMax = std::numeric_limits<float>::lowest();
};

// Folds the vertex positions into one box in the mesh's own space, the same space as the label's
// rect, so the two can be compared directly. Outline quads are counted too when the label has
// them.
Box Extent(const VertexHelper& vh) {
    Box b;
    for (const UIVertex& v : vh.vertices()) {
        b.xMin = std::min(b.xMin, v.position.x);
        b.yMin = std::min(b.yMin, v.position.y);
        b.xMax = std::max(b.xMax, v.position.x);
        b.yMax = std::max(b.yMax, v.position.y);
    }
    return b;
}

class TextTest : public UiWorld {
protected:
    // The base set-up must run first because the canvas needs its fresh world. GTEST_SKIP returns
    // from here at once, so canvas stays null on a machine without a font, and the test body is
    // then not run.
    void SetUp() override {
        UiWorld::SetUp();
        if (!Text::defaultFont()) GTEST_SKIP() << "no system font for labels";
        canvas = MakeCanvas();
    }
    // Centres a label of the given size on the canvas and sets its text but does not rebuild it.
    // The mesh is not ready to read until the test has applied its settings and called Rebuild.
    Text* MakeLabel(std::string_view text, Vector2 size) {
        Text* t = MakeElement("Label", canvas->transform(), Vector2(0.5f, 0.5f), Vector2(), size)->AddComponent<Text>();
        t->SetText(text);
        return t;
    }
    Canvas* canvas = nullptr;
};

TEST_F(TextTest, ALabelDrawsOneQuadPerVisibleGlyphInsideItsRect) {
    struct Case {
        const char* text;
        int visible;
    };
    // Spaces take up width but draw nothing: "残り 12 秒" has seven characters, two of them spaces,
    // so it gives 5 quads, 20 vertices and 30 indices. The blank and empty strings must give an
    // empty mesh rather than fail.
    for (Case c : {Case{"AB CD", 4}, Case{"こんにちは", 5}, Case{"残り 12 秒", 5}, Case{"   ", 0}, Case{"", 0}}) {
        Text* t = MakeLabel(c.text, Vector2(600, 120));
        t->SetFontSize(40);
        t->Rebuild();
        SCOPED_TRACE(c.text);
        EXPECT_EQ(t->mesh().currentVertCount(), 4 * c.visible);
        EXPECT_EQ(t->mesh().currentIndexCount(), 6 * c.visible);
        // An empty mesh has no meaningful extent and may have no texture, so the remaining checks
        // apply to visible text alone.
        if (c.visible == 0) continue;
        EXPECT_NE(t->mainTexture(), nullptr);
        const Rect r = t->rectTransform()->rect();
        Box b = Extent(t->mesh());
        // One unit of slack on each side allows for glyph edges that reach slightly past the rect.
        EXPECT_GE(b.xMin, r.xMin() - 1);
        EXPECT_LE(b.xMax, r.xMax() + 1);
        EXPECT_GE(b.yMin, r.yMin() - 1);
        EXPECT_LE(b.yMax, r.yMax() + 1);
        // Every quad samples a non-empty part of the atlas.
        for (int q = 0; q < c.visible; ++q) {
            // Vertices 0 and 2 of a quad are opposite corners, so if both uv coordinates grow
            // between them the sampled area has width and height.
            const UIVertex lo = t->mesh().GetVert(4 * q), hi = t->mesh().GetVert(4 * q + 2);
            EXPECT_LT(lo.uv.x, hi.uv.x);
            EXPECT_LT(lo.uv.y, hi.uv.y);
        }
    }
}

TEST_F(TextTest, AlignmentPlacesTheTextInTheNinePositions) {
    const Vector2 size(600, 300);
    struct Case {
        TextAnchor anchor;
        int h;  // -1 left, 0 centre, 1 right
        int v;  // 1 top, 0 middle, -1 bottom
    };
    const Case cases[] = {
        {TextAnchor::UpperLeft, -1, 1},   {TextAnchor::UpperCenter, 0, 1},  {TextAnchor::UpperRight, 1, 1},
        {TextAnchor::MiddleLeft, -1, 0},  {TextAnchor::MiddleCenter, 0, 0}, {TextAnchor::MiddleRight, 1, 0},
        {TextAnchor::LowerLeft, -1, -1},  {TextAnchor::LowerCenter, 0, -1}, {TextAnchor::LowerRight, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.anchor));
        Text* t = MakeLabel("Score", size);
        t->SetFontSize(48);
        t->SetAlignment(c.anchor);
        t->Rebuild();
        const Rect r = t->rectTransform()->rect();
        const Box b = Extent(t->mesh());
        // Keeps the horizontal checks distinct. In a rect 600 wide, centred text narrower than 300
        // stays at least 150 from either side, far beyond the 8 units of tolerance, so it cannot
        // pass as left or right aligned.
        ASSERT_LT(b.xMax - b.xMin, 300.0f);
        const float cx = (b.xMin + b.xMax) * 0.5f, cy = (b.yMin + b.yMax) * 0.5f;
        // Glyph ink sits a few pixels inside the line box, so allow some slack.
        if (c.h < 0) { EXPECT_NEAR(b.xMin, r.xMin(), 8.0f); }
        if (c.h == 0) { EXPECT_NEAR(cx, r.center().x, 8.0f); }
        if (c.h > 0) { EXPECT_NEAR(b.xMax, r.xMax(), 8.0f); }
        if (c.v > 0) { EXPECT_NEAR(b.yMax, r.yMax(), 24.0f); }
        if (c.v == 0) { EXPECT_NEAR(cy, r.center().y, 24.0f); }
        if (c.v < 0) { EXPECT_NEAR(b.yMin, r.yMin(), 24.0f); }
        // The 24 units of slack above are loose, so this also demands a clear shift from the
        // middle. The rect's top edge is 150 above its centre, which leaves ample room for a line
        // of size 48 to sit more than 60 up.
        if (c.v > 0) { EXPECT_GT(cy, r.center().y + 60.0f); }
        if (c.v < 0) { EXPECT_LT(cy, r.center().y - 60.0f); }
    }
}

TEST_F(TextTest, WrappingKeepsLinesInsideTheWidth) {
    const std::string text = "the quick brown fox jumps over the lazy dog";
    Text* wrapped = MakeLabel(text, Vector2(200, 400));
    wrapped->SetFontSize(30);
    wrapped->Rebuild();
    Text* single = MakeLabel(text, Vector2(200, 400));
    single->SetFontSize(30);
    single->SetWordWrap(false);
    single->Rebuild();

    EXPECT_GT(wrapped->layout().lineCount(), 2);
    EXPECT_EQ(single->layout().lineCount(), 1);
    // Breaking lines must not lose or add a visible glyph. The spaces where lines break have no
    // quads either way, so both labels have the same number of vertices.
    EXPECT_EQ(wrapped->mesh().currentVertCount(), single->mesh().currentVertCount());
    const Rect r = wrapped->rectTransform()->rect();
    const Box w = Extent(wrapped->mesh()), s = Extent(single->mesh());
    EXPECT_LE(w.xMax, r.xMax() + 1);
    EXPECT_GT(s.xMax - s.xMin, 400.0f) << "unwrapped text overflows the rect";
    // Three or more lines must be over twice as tall as the ink of a single line, which shows that
    // the lines are really stacked and not drawn over each other.
    EXPECT_GT(w.yMax - w.yMin, 2.0f * (s.yMax - s.yMin));

    // Wider line spacing moves the last line further down.
    Text* spaced = MakeLabel(text, Vector2(200, 400));
    spaced->SetFontSize(30);
    spaced->SetLineSpacing(2.0f);
    spaced->Rebuild();
    // At least three lines means at least two gaps that grow, so the lowest ink has to drop by
    // more than 30 units.
    EXPECT_LT(Extent(spaced->mesh()).yMin, w.yMin - 30.0f);
}

// A label updated every frame with an unchanged value should cost no rebuild. The comparison is
// made on the finished string, so SetText("Time 12") and SetTextFormat("Time {}", 12) count as the
// same text.
TEST_F(TextTest, SettingTheSameTextDoesNotDirtyTheLabel) {
    Text* t = MakeLabel("Time 12", Vector2(400, 80));
    t->Rebuild();
    ASSERT_FALSE(t->verticesDirty());
    t->SetText("Time 12");
    EXPECT_FALSE(t->verticesDirty());
    t->SetTextFormat("Time {}", 12);
    EXPECT_FALSE(t->verticesDirty());
    EXPECT_EQ(t->text(), "Time 12");

    t->SetTextFormat("Time {}", 13);
    EXPECT_TRUE(t->verticesDirty());
    EXPECT_EQ(t->text(), "Time 13");
    t->Rebuild();
    // fmt::runtime moves the check of the format string from compile time to run time. The field
    // {:>4} pads 7 to "   7", so the result has three spaces and four visible glyphs, hence the 4
    // * 4 vertices below.
    t->SetTextFormat(fmt::runtime("{:>4}/{}"), 7, 10);
    EXPECT_EQ(t->text(), "   7/10");
    EXPECT_TRUE(t->verticesDirty());
    t->Rebuild();
    EXPECT_EQ(t->mesh().currentVertCount(), 4 * 4);

    // Writing back the current size and alignment must not dirty the label either. The label is
    // clean here because of the Rebuild above.
    t->SetFontSize(t->fontSize());
    t->SetAlignment(t->alignment());
    EXPECT_FALSE(t->verticesDirty());
    // Values that cannot be laid out are refused with an exception: a zero font size, a negative
    // outline and a line spacing that is not a number.
    EXPECT_THROW(t->SetFontSize(0.0f), std::invalid_argument);
    EXPECT_THROW(t->SetOutlineWidth(-1.0f), std::invalid_argument);
    EXPECT_THROW(t->SetLineSpacing(std::numeric_limits<float>::quiet_NaN()), std::invalid_argument);
}

TEST_F(TextTest, ColourTagsAndTheGraphicColourReachTheVertices) {
    Text* t = MakeLabel("<color=#ff0000>A</color>B", Vector2(400, 80));
    t->SetColor(Color(0.0f, 0.0f, 1.0f, 0.5f));
    t->Rebuild();
    // The markup itself draws nothing, so the two letters give 8 vertices: 0 to 3 belong to the
    // tagged A and 4 to 7 to the plain B.
    ASSERT_EQ(t->mesh().currentVertCount(), 8);
    for (int i = 0; i < 4; ++i) {
        // A tag sets the colour; the label's alpha still fades it.
        EXPECT_EQ(t->mesh().GetVert(i).color, Color(1, 0, 0, 0.5f));
        EXPECT_EQ(t->mesh().GetVert(4 + i).color, Color(0, 0, 1, 0.5f));
    }

    // With rich text off the markup is shown as written.
    t->SetRichText(false);
    t->Rebuild();
    // The string is 25 characters long without a space, so showing the tags as text gives far more
    // than the 8 quads required here.
    EXPECT_GT(t->mesh().currentVertCount(), 8 * 4);

    // An outline adds a quad beneath each glyph, in the outline colour.
    t->SetText("AB");
    t->SetRichText(true);
    t->SetOutlineWidth(2.0f);
    t->SetOutlineColor(Color(0, 1, 0, 1));
    t->Rebuild();
    // Two letters with an outline make four quads. Vertex 0 is an outline and vertex 8 a letter
    // face, so both outlines come before the faces and no outline covers a neighbouring letter.
    // The label's alpha of 0.5 fades the opaque outline colour as well.
    ASSERT_EQ(t->mesh().currentVertCount(), 16);
    EXPECT_EQ(t->mesh().GetVert(0).color, Color(0, 1, 0, 0.5f));
    EXPECT_EQ(t->mesh().GetVert(8).color, Color(0, 0, 1, 0.5f));
}

TEST_F(TextTest, ALabelSurvivesATemplateRoundTrip) {
    // The template code finds component types by name in the registry, so Text has to be
    // registered before the label is written or read.
    RegisterUITypes();
    ASSERT_NE(TypeRegistry::Find("Text"), nullptr);
    Text* t = MakeLabel("残り時間 <color=#ffcc00>30</color>", Vector2(500, 90));
    t->SetFontSize(36);
    t->SetAlignment(TextAnchor::LowerRight);
    t->SetWordWrap(false);
    t->SetLineSpacing(1.5f);
    t->SetOutlineWidth(3.0f);
    t->SetOutlineColor(Color(0.1f, 0.2f, 0.3f, 1.0f));
    t->SetColor(Color(0.5f, 0.5f, 1.0f, 1.0f));
    t->Rebuild();

    // The alignment must be stored under its name and not as a number, so that the text of the
    // template stays readable.
    const std::string dump = TemplateWriter::DumpText(t->gameObject());
    EXPECT_NE(dump.find("\"LowerRight\""), std::string::npos);
    GameObject* read = TemplateReader::Read(dump, "Label.prefab", "Label", "Label");
    ASSERT_NE(read, nullptr);
    // The copy goes under the same canvas as the original, so equal fields must lead to an equal
    // layout. That allows the positions below to be compared exactly, without a tolerance.
    GameObject* copy = GameObject::Instantiate(read, canvas->transform());
    auto* c = copy->GetComponent<Text>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->text(), t->text());
    EXPECT_EQ(c->fontSize(), 36.0f);
    EXPECT_EQ(c->alignment(), TextAnchor::LowerRight);
    EXPECT_FALSE(c->wordWrap());
    EXPECT_EQ(c->lineSpacing(), 1.5f);
    EXPECT_EQ(c->outlineWidth(), 3.0f);
    EXPECT_EQ(c->outlineColor(), Color(0.1f, 0.2f, 0.3f, 1.0f));
    EXPECT_TRUE(c->richText());
    EXPECT_EQ(c->color(), Color(0.5f, 0.5f, 1.0f, 1.0f));

    // The copy lays out from its fields alone and draws the same mesh.
    c->Rebuild();
    ASSERT_EQ(c->mesh().currentVertCount(), t->mesh().currentVertCount());
    for (int i = 0; i < c->mesh().currentVertCount(); ++i) {
        EXPECT_EQ(c->mesh().GetVert(i).position, t->mesh().GetVert(i).position);
        EXPECT_EQ(c->mesh().GetVert(i).color, t->mesh().GetVert(i).color);
    }
}

TEST_F(TextTest, ClearingTheAtlasRedrawsLabelsWithFreshGlyphs) {
    Text* t = MakeLabel("再描画", Vector2(400, 80));
    Frame();
    t->Rebuild();
    ASSERT_EQ(t->mesh().currentVertCount(), 12);
    // A frame in which nothing changed must leave the label clean; otherwise the dirty mark
    // checked after the clear would prove nothing.
    Frame();
    EXPECT_FALSE(t->verticesDirty());
    Text::sharedAtlas().Clear();
    // Labels notice a cleared atlas during a frame. It marks this label dirty, because its old uv
    // coordinates point at glyphs that are gone, and the Rebuild below fetches the three glyphs
    // again.
    Frame();
    EXPECT_TRUE(t->verticesDirty());
    t->Rebuild();
    EXPECT_EQ(t->mesh().currentVertCount(), 12);
    EXPECT_GE(Text::sharedAtlas().glyphCount(), 3u) << "the label's glyphs were rasterised again";
}

// Rasterises outlined filler glyphs at `size` until the atlas gets a new page,
// so that glyphs of that size rasterised next mostly land on the new page.
void OverflowAtlasPage(float size) {
    GlyphAtlas& atlas = Text::sharedAtlas();
    const int pages = atlas.pageCount();
    // Glyph indices rise from 1 until a page is added, and the limit of 60000 ends the loop if
    // that never happens.
    for (std::uint32_t g = 1; atlas.pageCount() == pages && g < 60000; ++g) atlas.Get(*Text::defaultFont(), g, size, 1.5f);
    // A failed ASSERT leaves just this helper and the calling test carries on, so the caller
    // checks for itself that its label spans pages.
    ASSERT_GT(atlas.pageCount(), pages);
}

// A label whose glyphs were rasterised before and after a page filled up
// draws each of them from its own page, in one run of the mesh per page, and
// the canvas hands every run to the renderer with its page.
TEST_F(TextTest, GlyphsOnSeveralAtlasPagesAreEachDrawnFromTheirPage) {
    const float size = 37.25f;  // a size no other case uses, so every glyph is new
    // Rasterises 鬱 before the page fills up. The later label uses the same character at the same
    // size, so it finds that glyph on the older page while its new glyphs go to the next one.
    Text* early = MakeLabel("鬱", Vector2(1000, 400));
    early->SetFontSize(size);
    early->Rebuild();
    OverflowAtlasPage(size);
    const std::string fresh = "鬱薔薇麒麟檸檬蝙蝠憂鬱醤油葡萄林檎蜜柑";
    Text* label = MakeLabel(fresh, Vector2(1000, 400));
    label->SetFontSize(size);
    label->SetOutlineWidth(2.0f);
    Frame();
    label->Rebuild();

    const auto& quads = label->layout().quads();
    ASSERT_EQ(label->mesh().currentVertCount(), 4 * static_cast<int>(quads.size()));
    std::map<int, int> quadsPerPage;
    for (const TextQuad& q : quads) ++quadsPerPage[q.page];
    // With all quads on one page the checks below would pass without testing a change of texture.
    ASSERT_GE(quadsPerPage.size(), 2u) << "the label must span pages";

    const auto& runs = label->mesh().textureRuns();
    ASSERT_FALSE(runs.empty());
    EXPECT_EQ(runs.front().firstVertex, 0);
    // The last run that starts at or before a quad's first vertex owns that quad. With runs
    // starting at vertices 0 and 12, quad 2 starts at 8 and belongs to the first, while quad 3
    // starts at 12 and belongs to the second.
    for (std::size_t i = 0; i < quads.size(); ++i) {
        const Texture* texture = nullptr;
        for (const TextureRun& run : runs)
            if (run.firstVertex <= static_cast<int>(4 * i)) texture = run.texture;
        EXPECT_EQ(texture, Text::atlasPageTexture(quads[i].page)) << "glyph " << i;
    }
    for (std::size_t r = 1; r < runs.size(); ++r) {
        EXPECT_NE(runs[r].texture, runs[r - 1].texture) << "runs change page";
        // Four vertices go with six indices, so a run that starts at vertex 12 must start at index
        // 12 / 4 * 6 = 18.
        EXPECT_EQ(runs[r].firstIndex, runs[r].firstVertex / 4 * 6);
    }

    std::map<const Texture*, int> batched;
    // Vertices are summed per texture, so the comparison does not depend on how the canvas splits
    // or merges batches. Comparing whole maps also catches a batch with a texture that no quad
    // uses.
    for (const DrawBatch& batch : canvas->drawBatches()) batched[batch.texture] += static_cast<int>(batch.vertices.size());
    std::map<const Texture*, int> expected;
    for (const Text* t : {early, label})
        for (const TextQuad& q : t->layout().quads()) expected[Text::atlasPageTexture(q.page)] += 4;
    EXPECT_EQ(batched, expected);
}

TEST(VertexHelperTest, TextureRunsStartOnlyWhereTheTextureChanges) {
    VertexHelper vh;
    // The addresses of two local integers give two distinct pointers. They are compared as
    // identities here and must not be dereferenced, since no texture lies behind them.
    int a = 0, b = 0;
    const auto* ta = reinterpret_cast<const Texture*>(&a);
    const auto* tb = reinterpret_cast<const Texture*>(&b);
    vh.SetTexture(ta);
    vh.AddRect(Vector2(0, 0), Vector2(1, 1), Vector2(), Vector2(1, 1), Color::white());
    vh.SetTexture(ta);
    vh.AddRect(Vector2(1, 0), Vector2(2, 1), Vector2(), Vector2(1, 1), Color::white());
    vh.SetTexture(tb);
    vh.SetTexture(ta);  // nothing drawn with tb: the run goes back to ta
    vh.AddRect(Vector2(2, 0), Vector2(3, 1), Vector2(), Vector2(1, 1), Color::white());
    vh.SetTexture(tb);
    vh.AddRect(Vector2(3, 0), Vector2(4, 1), Vector2(), Vector2(1, 1), Color::white());
    // The first three rectangles share ta and form one run, although the texture was named again
    // and briefly switched in between. They take 12 vertices and 18 indices, which is where the tb
    // run begins.
    ASSERT_EQ(vh.textureRuns().size(), 2u);
    EXPECT_EQ(vh.textureRuns()[0].texture, ta);
    EXPECT_EQ(vh.textureRuns()[1].texture, tb);
    EXPECT_EQ(vh.textureRuns()[1].firstVertex, 12);
    EXPECT_EQ(vh.textureRuns()[1].firstIndex, 18);
    vh.Clear();
    EXPECT_TRUE(vh.textureRuns().empty());

    // Geometry before any texture belongs to the graphic's own texture: naming one afterwards is a mistake.
    vh.AddRect(Vector2(0, 0), Vector2(1, 1), Vector2(), Vector2(1, 1), Color::white());
    EXPECT_THROW(vh.SetTexture(ta), std::logic_error);
}

TEST_F(TextTest, WithoutAGraphicsContextFramesRunAndDrawNothing) {
    // With a camera, a label and an image in the world there is something to draw, so a draw count
    // of zero comes from the lack of a graphics context and not from an empty scene.
    GameObject::Create("Camera")->AddComponent<Camera>();
    Text* t = MakeLabel("スコア 0", Vector2(400, 80));
    MakeImage("Panel", canvas->transform(), Vector2(), Vector2(100, 100));
    for (int i = 0; i < 3; ++i) {
        t->SetTextFormat("スコア {}", i * 100);
        Frame();
    }
    EXPECT_EQ(UiCanvasRenderer::drawCallCount(), 0);
    EXPECT_EQ(t->text(), "スコア 200");
    t->Rebuild();
    ASSERT_NE(t->mainTexture(), nullptr);
    // The atlas texture exists as an object, but without a context it has no native handle, so the
    // value is 0. The cast is needed because mainTexture returns a pointer to const.
    EXPECT_EQ(const_cast<Texture*>(t->mainTexture())->GetNativeTexture(), 0u);
}

}  // namespace
