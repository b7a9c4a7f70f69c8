// World-space text: the glyph mesh is checked without a GL context; the
// drawing tests make an off-screen GL 3.3 context (or use the one another test
// made) and are skipped with the reason when there is none.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/Screen.h"
#include "engine/platform/SdlBackend.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextMesh.h"
#include "engine/text/Font.h"
#include "engine/text/GlyphAtlas.h"

using namespace Engine;
using UI::TextAnchor;

namespace {

class TextMeshTest : public TestSupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        if (!UI::Text::defaultFont()) GTEST_SKIP() << "no system font to lay text out with";
    }

    static void Frame() { World::Get().Step(1.0f / 60.0f); }

    static TextMesh* MakeText(const std::string& text, TextAnchor alignment = TextAnchor::MiddleCenter,
                              float fontSize = 1.0f) {
        auto* o = GameObject::Create("Text", {.active = false});
        auto* t = o->AddComponent<TextMesh>();
        t->SetText(text);
        t->SetAlignment(alignment);
        t->SetFontSize(fontSize);
        o->SetActive(true);
        return t;
    }
};

TEST_F(TextMeshTest, FourVerticesPerVisibleGlyphDrawnByTheObjectsRenderer) {
    TextMesh* t = MakeText("ab c\nde");
    const auto& mesh = t->mesh();
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->vertexCount(), 5 * 4);  // the space and the break draw nothing
    EXPECT_EQ(mesh->GetIndices().size(), 5u * 6u);
    EXPECT_EQ(mesh->uv().size(), mesh->vertices().size());
    EXPECT_EQ(mesh->colors().size(), mesh->vertices().size());

    auto* filter = t->GetComponent<MeshFilter>();
    auto* renderer = t->GetComponent<MeshRenderer>();
    ASSERT_NE(filter, nullptr);
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(filter->sharedMesh(), mesh);
    ASSERT_TRUE(renderer->sharedMaterial());
    EXPECT_EQ(renderer->sharedMaterial(), t->material());
    EXPECT_GE(t->material()->renderQueue(), 2500) << "text blends over the scene";
    ASSERT_TRUE(t->material()->mainTexture());
    EXPECT_EQ(t->material()->mainTexture()->width(), UI::Text::sharedAtlas().pageSize());

    // Every uv lies in the atlas page.
    for (const Vector2& uv : mesh->uv()) {
        EXPECT_GE(uv.x, 0.0f);
        EXPECT_LE(uv.x, 1.0f);
        EXPECT_GE(uv.y, 0.0f);
        EXPECT_LE(uv.y, 1.0f);
    }
}

TEST_F(TextMeshTest, ChangesReachTheMeshByTheEndOfTheFrame) {
    TextMesh* t = MakeText("abc");
    ASSERT_EQ(t->mesh()->vertexCount(), 12);
    t->SetText("abcde");
    t->SetColor(Color(1.0f, 0.0f, 0.0f, 0.5f));
    Frame();
    EXPECT_EQ(t->mesh()->vertexCount(), 20);
    for (const Color& c : t->mesh()->colors()) EXPECT_EQ(c, Color(1.0f, 0.0f, 0.0f, 0.5f));

    t->SetText("");
    Frame();
    EXPECT_EQ(t->mesh()->vertexCount(), 0);
    EXPECT_TRUE(t->mesh()->GetIndices().empty());
}

TEST_F(TextMeshTest, ColourTagsTintTheirGlyphs) {
    TextMesh* t = MakeText("a<color=#00FF00>b</color>");
    ASSERT_EQ(t->mesh()->vertexCount(), 8);
    const auto& colors = t->mesh()->colors();
    EXPECT_EQ(colors[0], Color::white());
    EXPECT_EQ(colors[4], Color(0.0f, 1.0f, 0.0f, 1.0f));
}

TEST_F(TextMeshTest, FontSizeIsLocalUnitsPerEm) {
    TextMesh* small = MakeText("Hg", TextAnchor::LowerLeft, 0.5f);
    TextMesh* large = MakeText("Hg", TextAnchor::LowerLeft, 2.0f);
    const Vector3 s = small->mesh()->bounds().size(), l = large->mesh()->bounds().size();
    ASSERT_GT(s.x, 0.0f);
    EXPECT_NEAR(l.x / s.x, 4.0f, 1e-4f);
    EXPECT_NEAR(l.y / s.y, 4.0f, 1e-4f);
    // A line is about an em high: ascender to descender of the font.
    const float lineHeight = large->layout().size().y * 2.0f / TextMesh::kPixelsPerEm;
    EXPECT_GT(lineHeight, 0.8f * 2.0f);
    EXPECT_LT(lineHeight, 1.6f * 2.0f);
    EXPECT_LE(l.y, lineHeight + 1e-3f);

    EXPECT_THROW(large->SetFontSize(0.0f), std::invalid_argument);
    EXPECT_THROW(large->SetFontSize(-1.0f), std::invalid_argument);
    EXPECT_THROW(large->SetFontSize(std::numeric_limits<float>::infinity()), std::invalid_argument);
    EXPECT_FLOAT_EQ(large->fontSize(), 2.0f);
}

// The text's box (ascender to descender, line width) sits around the origin
// as the alignment says, and the glyphs lie in that box.
TEST_F(TextMeshTest, AlignmentPlacesTheTextAroundTheOrigin) {
    struct Case {
        TextAnchor anchor;
        float boxX;  // where the origin is across the box: 0 left edge, 0.5 centre, 1 right edge
        float boxY;  // and up it: 0 bottom, 1 top
    };
    const Case cases[] = {
        {TextAnchor::UpperLeft, 0.0f, 1.0f},   {TextAnchor::UpperCenter, 0.5f, 1.0f}, {TextAnchor::UpperRight, 1.0f, 1.0f},
        {TextAnchor::MiddleLeft, 0.0f, 0.5f},  {TextAnchor::MiddleCenter, 0.5f, 0.5f}, {TextAnchor::MiddleRight, 1.0f, 0.5f},
        {TextAnchor::LowerLeft, 0.0f, 0.0f},   {TextAnchor::LowerCenter, 0.5f, 0.0f}, {TextAnchor::LowerRight, 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.anchor));
        TextMesh* t = MakeText("Hog", c.anchor, 1.5f);
        const float scale = 1.5f / TextMesh::kPixelsPerEm;
        const Rect box = t->layout().bounds();
        const float x0 = box.xMin() * scale, x1 = box.xMax() * scale;
        const float y0 = box.yMin() * scale, y1 = box.yMax() * scale;
        ASSERT_GT(x1 - x0, 0.5f);
        // Lines start on whole layout pixels.
        const float pixel = scale;
        EXPECT_NEAR(x0 + (x1 - x0) * c.boxX, 0.0f, pixel);
        EXPECT_NEAR(y0 + (y1 - y0) * c.boxY, 0.0f, pixel);

        const Bounds b = t->mesh()->bounds();
        const float slack = 0.1f * 1.5f;  // side bearings may reach a little past the advance
        EXPECT_GE(b.min().x, x0 - slack);
        EXPECT_LE(b.max().x, x1 + slack);
        EXPECT_GE(b.min().y, y0 - 1e-3f);
        EXPECT_LE(b.max().y, y1 + 1e-3f);
        EXPECT_FLOAT_EQ(b.min().z, 0.0f);
        EXPECT_FLOAT_EQ(b.max().z, 0.0f);
        // The glyphs cover most of the box's width on the side the box lies.
        EXPECT_NEAR(b.center.x, (x0 + x1) * 0.5f, 0.15f * 1.5f);
    }
}

TEST_F(TextMeshTest, CopiesGetTheirOwnMesh) {
    TextMesh* original = MakeText("abc");
    GameObject* copyObject = GameObject::Instantiate(original->gameObject());
    auto* copy = copyObject->GetComponent<TextMesh>();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->text(), "abc");
    EXPECT_NE(copy->mesh(), original->mesh());
    EXPECT_EQ(copyObject->GetComponent<MeshFilter>()->sharedMesh(), copy->mesh());
    EXPECT_EQ(copy->mesh()->vertexCount(), 12);
    original->SetText("a");
    Frame();
    EXPECT_EQ(original->mesh()->vertexCount(), 4);
    EXPECT_EQ(copy->mesh()->vertexCount(), 12);
}

// Text whose glyphs were rasterised before and after an atlas page filled up
// draws every glyph from its own page: a sub-mesh per run of one page, each
// with a material that samples that page.
TEST_F(TextMeshTest, GlyphsOnSeveralAtlasPagesAreEachDrawnFromTheirPage) {
    TextMesh* early = MakeText("鬱");
    GlyphAtlas& atlas = UI::Text::sharedAtlas();
    const int pages = atlas.pageCount();
    for (std::uint32_t g = 1; atlas.pageCount() == pages && g < 60000; ++g)
        atlas.Get(*UI::Text::defaultFont(), g, TextMesh::kPixelsPerEm, 1.5f);
    ASSERT_GT(atlas.pageCount(), pages);
    TextMesh* t = MakeText("鬱薔薇麒麟檸檬蝙蝠醤油葡萄林檎蜜柑");

    const auto& quads = t->layout().quads();
    const auto& mesh = t->mesh();
    ASSERT_EQ(mesh->vertexCount(), 4 * static_cast<int>(quads.size()));
    const auto& materials = t->GetComponent<MeshRenderer>()->sharedMaterials();
    ASSERT_EQ(static_cast<int>(materials.size()), mesh->subMeshCount());
    ASSERT_GE(mesh->subMeshCount(), 2) << "the text must span pages";
    EXPECT_EQ(materials.front(), t->material());

    // Walk the sub-meshes in order: each covers the next glyphs, all of one
    // page, and one page is one texture, shared with every other text.
    std::map<int, std::shared_ptr<Texture>> pageTextures;
    const int earlyPage = early->layout().quads().front().page;
    pageTextures[earlyPage] = early->material()->mainTexture();
    std::size_t glyph = 0;
    for (int sub = 0; sub < mesh->subMeshCount(); ++sub) {
        const auto& indices = mesh->GetIndices(sub);
        ASSERT_FALSE(indices.empty());
        ASSERT_EQ(indices.size() % 6, 0u);
        const int page = quads[glyph].page;
        for (std::size_t i = 0; i < indices.size(); i += 6, ++glyph) {
            ASSERT_LT(glyph, quads.size());
            EXPECT_EQ(indices[i], static_cast<int>(4 * glyph));
            EXPECT_EQ(quads[glyph].page, page) << "glyph " << glyph;
        }
        const auto texture = materials[static_cast<std::size_t>(sub)]->mainTexture();
        ASSERT_TRUE(texture);
        auto it = pageTextures.emplace(page, texture).first;
        EXPECT_EQ(it->second, texture) << "page " << page;
        for (const auto& [other, otherTexture] : pageTextures) {
            if (other != page) {
                EXPECT_NE(otherTexture, texture);
            }
        }
    }
    EXPECT_EQ(glyph, quads.size());
}

TEST_F(TextMeshTest, RegisteredForTemplates) {
    RegisterRenderTypes();
    const TypeInfo* info = TypeRegistry::Find(std::type_index(typeid(TextMesh)));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(TypeRegistry::Find(info->name()), info);
}

// --- Drawing ---

std::unique_ptr<SdlBackend> g_backend;
std::string g_why;

class TextMeshDrawTest : public TextMeshTest {
protected:
    static void SetUpTestSuite() {
        // Another test of this program may have made the context already.
        if (GraphicsDevice::available() || g_backend || !g_why.empty()) return;
        try {
            SdlBackendOptions o;
            o.offscreen = true;
            o.width = 120;
            o.height = 200;
            g_backend = std::make_unique<SdlBackend>(o);
        } catch (const std::exception& e) {
            g_why = e.what();
        }
    }
    // Closed while the renderer's own state still exists, and so that a later
    // test of this program that makes its own context finds none open.
    static void TearDownTestSuite() { g_backend.reset(); }
    void SetUp() override {
        if (!GraphicsDevice::available()) GTEST_SKIP() << "no off-screen GL context: " << g_why;
        TextMeshTest::SetUp();
        Screen::SetResolution(120, 200);
    }
    void TearDown() override {
        TextMeshTest::TearDown();
        Renderer::ClearRendererFeatures();
        Renderer::SetRenderScale(1.0f);
    }

    static Camera* MakeCamera(const std::shared_ptr<RenderTexture>& target) {
        GameObject* o = GameObject::Create("Camera");
        o->transform()->SetPosition({0, 0, -3});
        auto* cam = o->AddComponent<Camera>();
        cam->SetClearFlags(CameraClearFlags::SolidColor);
        cam->SetBackgroundColor(Color::black());
        cam->SetTargetTexture(target);
        return cam;
    }

    struct Coverage {
        int left = 0, right = 0, below = 0, above = 0, total = 0;
        Color32 brightest{0, 0, 0, 0};
    };
    static Coverage Read(RenderTexture& target) {
        Coverage c;
        const std::vector<Color32> pixels = target.ReadPixels();
        for (int y = 0; y < target.height(); ++y)
            for (int x = 0; x < target.width(); ++x) {
                const Color32 p = pixels[static_cast<std::size_t>(y * target.width() + x)];
                if (p.r + p.g + p.b == 0) continue;
                ++c.total;
                (x < target.width() / 2 ? c.left : c.right) += 1;
                (y < target.height() / 2 ? c.below : c.above) += 1;  // rows come bottom first
                if (p.r + p.g + p.b > c.brightest.r + c.brightest.g + c.brightest.b) c.brightest = p;
            }
        return c;
    }
};

TEST_F(TextMeshDrawTest, ACameraSeesTheTextWhereItIs) {
    auto target = RenderTexture::Create(64, 64);
    Camera* cam = MakeCamera(target);
    TextMesh* t = MakeText("HH", TextAnchor::MiddleLeft, 0.6f);
    t->SetColor(Color(1.0f, 0.5f, 0.0f, 1.0f));
    Frame();
    Renderer::RenderCamera(*cam);
    Coverage c = Read(*target);
    EXPECT_GT(c.right, 20) << "left-aligned text runs right of its origin";
    EXPECT_EQ(c.left, 0);
    // Coverage tints the text colour: full red, half green, no blue where a stem is solid.
    EXPECT_GT(c.brightest.r, 200);
    EXPECT_NEAR(c.brightest.g, c.brightest.r / 2, 20);
    EXPECT_LT(c.brightest.b, 10);

    t->SetAlignment(TextAnchor::MiddleRight);
    Frame();
    Renderer::RenderCamera(*cam);
    c = Read(*target);
    EXPECT_GT(c.left, 20);
    EXPECT_EQ(c.right, 0);

    // The text hangs below an origin at its top, so it is not drawn upside down.
    t->SetAlignment(TextAnchor::UpperCenter);
    Frame();
    Renderer::RenderCamera(*cam);
    c = Read(*target);
    EXPECT_GT(c.below, 20);
    EXPECT_EQ(c.above, 0);

    // New glyphs land in the atlas after its first upload and still show.
    t->SetText("WW");
    Frame();
    Renderer::RenderCamera(*cam);
    EXPECT_GT(Read(*target).left, 20);

    t->SetText("");
    Frame();
    Renderer::RenderCamera(*cam);
    EXPECT_EQ(Read(*target).total, 0);
}

}  // namespace
