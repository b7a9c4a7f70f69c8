// A long session fills the shared glyph atlas page after page, so the labels
// of a later screen hold glyphs rasterised at very different times, on
// different pages. Every glyph must still be drawn, from its own page.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/GameSetup.h"
#include "engine/render/UiAtlasTexture.h"
#include "engine/text/GlyphAtlas.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "screens/PlayingPanel.h"
#include "screens/ResultPanel.h"
#include "screens/ScreenFixture.h"
#include "ui/UiTextBase.h"

namespace {

using Engine::UI::Canvas;
using Engine::UI::Text;
using Quillmoor::SystemLanguage;
using Quillmoor::TextData;

class LongSessionGlyphsTest : public ScreenTests::ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        Vornik::GameSetup::RegisterAll();
        Engine::TypeRegistry::Register<Vornik::ResultPanel>();
    }

    static void UseLanguage(const char* language) {
        SystemLanguage::SetOverride(language);
        TextData::ClearCache();
    }

    // Every text of both languages' tables.
    static std::vector<std::string> AllTexts() {
        std::vector<std::string> texts;
        for (const char* language : {"ja", "en"}) {
            UseLanguage(language);
            const TextData* table = TextData::GetCurrentTextData();
            EXPECT_NE(table, nullptr) << language;
            if (!table) continue;
            for (const auto& pair : table->textPairs) texts.push_back(pair.text);
        }
        return texts;
    }

    static std::vector<Text*> Labels(const Engine::Component* panel) {
        std::vector<Text*> labels;
        panel->GetComponentsInChildren<Text>(labels, true);
        return labels;
    }

    // Page of each glyph as drawn: the texture of the mesh run holding its quad.
    static std::vector<int> DrawnPages(const Text& label) {
        std::vector<int> pages;
        const auto& runs = label.mesh().textureRuns();
        const int vertices = label.mesh().currentVertCount();
        for (int v = 0; v < vertices; v += 4) {
            const Engine::Texture* texture = label.mainTexture();
            for (const auto& run : runs)
                if (run.firstVertex <= v) texture = run.texture;
            const auto* page = dynamic_cast<const Engine::UiAtlasTexture*>(texture);
            pages.push_back(page ? page->page() : -1);
        }
        return pages;
    }
};

TEST_F(LongSessionGlyphsTest, EveryGlyphOfTheResultSheetIsDrawnFromItsPageAfterEveryTextWasShown) {
    const std::vector<std::string> texts = AllTexts();
    ASSERT_GT(texts.size(), 100u);

    // The session: every text of both tables in every label of the HUD and of
    // the result sheet, in both languages, and the scores they show.
    for (const char* language : {"ja", "en"}) {
        UseLanguage(language);
        auto* hud = CreatePanel<Vornik::PlayingPanel>();
        auto* sheet = CreatePanel<Vornik::ResultPanel>();
        ASSERT_NE(hud, nullptr);
        ASSERT_NE(sheet, nullptr);
        std::vector<Text*> labels = Labels(hud);
        for (Text* t : Labels(sheet)) labels.push_back(t);
        for (Text* label : labels) {
            for (const std::string& text : texts) {
                label->SetText(text);
                label->Rebuild();
            }
        }
        // Numbers only add the digits and the group separator, which every
        // value of 0..9,999,999 shares: the low ones in full, then a stride
        // that reaches every digit in every place.
        for (Text* label : labels) {
            for (int n = 0; n <= 9999999; n += n < 2000 ? 1 : 9973) {
                label->SetText(fmt::format("{}", n));
                label->Rebuild();
            }
            label->SetText("9,999,999");
            label->Rebuild();
        }
        ui->DestroyPanel(hud);
        ui->DestroyPanel(sheet);
        Frame();
    }
    const Engine::GlyphAtlas& atlas = Text::sharedAtlas();
    ASSERT_GT(atlas.pageCount(), 1) << "the session must overflow the first atlas page";

    int labelsOverPages = 0;
    for (const char* language : {"ja", "en"}) {
        SCOPED_TRACE(language);
        UseLanguage(language);
        auto* sheet = CreatePanel<Vornik::ResultPanel>();
        ASSERT_NE(sheet, nullptr);
        sheet->SetupTimeAttack(1175, 120, 3, 14, 30, TextData::Get("Result.Name11"));
        Seconds(1.5f);
        Canvas::ForceUpdateCanvases();

        // Per label: one quad per laid-out glyph, each from the glyph's page.
        std::map<int, std::size_t> expected;  // page -> vertices
        for (Text* label : Labels(ui)) {
            if (!label->isActiveAndEnabled()) continue;
            SCOPED_TRACE(label->gameObject()->name() + ": " + label->text());
            const auto& quads = label->layout().quads();
            const std::vector<int> drawn = DrawnPages(*label);
            ASSERT_EQ(drawn.size(), quads.size());
            std::set<int> pages;
            for (std::size_t i = 0; i < quads.size(); ++i) {
                EXPECT_EQ(drawn[i], quads[i].page) << "glyph " << i;
                pages.insert(quads[i].page);
                expected[quads[i].page] += 4;
            }
            labelsOverPages += pages.size() > 1;
        }

        // And the canvases hand every one of those vertices to the renderer.
        std::map<int, std::size_t> batched;
        std::vector<Canvas*> canvases;
        Canvas::GetCanvasesInDrawOrder(canvases);
        for (Canvas* canvas : canvases)
            for (const auto& batch : canvas->drawBatches())
                if (const auto* page = dynamic_cast<const Engine::UiAtlasTexture*>(batch.texture))
                    batched[page->page()] += batch.vertices.size();
        EXPECT_EQ(batched, expected);
        ui->DestroyPanel(sheet);
        Frame();
    }
    EXPECT_GT(labelsOverPages, 0) << "no label of the sheet has its glyphs on two pages: nothing was shown";
}

}  // namespace
