/*
 * Tests text that stands in the world: it resolves its key on creation as screen labels do, and
 * also builds a mesh of the result. Texts and meshes are checked without stepping a frame, so both
 * must be ready as soon as the object is active. Mesh checks are skipped when there is no default
 * font.
 */
#include <gtest/gtest.h>

#include <string>

#include "TextFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/RenderTypes.h"
#include "ui/UiTextBase.h"
#include "ui/WorldTextBase.h"

using Engine::GameObject;
using Quillmoor::WorldTextBase;

namespace {

class WorldTextBaseTest : public TextTests::TextFixture {
protected:
    void SetUp() override {
        static const bool registered = [] {
            Engine::RegisterRenderTypes();
            Quillmoor::RegisterTextTypes();
            return true;
        }();
        ASSERT_TRUE(registered);
        TextFixture::SetUp();
    }

    // A world text authored with `text` and `key`, created in the scene.
    static WorldTextBase* MakeText(const std::string& text, const std::string& key) {
        // No RectTransform is requested, unlike for a screen label. The object stays inactive
        // until its key is set, because activation is what resolves it.
        auto* o = GameObject::Create("WorldText", {.active = false});
        auto* t = o->AddComponent<WorldTextBase>();
        t->SetText(text);
        t->SetTextKey(key);
        o->SetActive(true);
        return t;
    }
};

TEST_F(WorldTextBaseTest, ShowsTheTextOfItsKeyAtCreation) {
    EXPECT_EQ(MakeText("authored", "System.Close")->text(), "とじる");
    Use("Game", "en_US");
    WorldTextBase* english = MakeText("authored", "System.Close");
    EXPECT_EQ(english->text(), "Close");
    // The mesh shows it before the first frame.
    if (Engine::UI::Text::defaultFont()) {
        ASSERT_TRUE(english->mesh());
        // Four vertices per character: "Close" gives 20, whereas a mesh still built from
        // "authored" would have 32.
        EXPECT_EQ(english->mesh()->vertexCount(), 5 * 4);
        EXPECT_EQ(english->GetComponent<Engine::MeshFilter>()->sharedMesh(), english->mesh());
    }
}

TEST_F(WorldTextBaseTest, KeepsItsAuthoredTextWhenTheTableHasNothingForIt) {
    struct Case {
        const char* folder;
        const char* key;
    };
    // The rows cover no key, a key the table lacks, and a good key with no table mounted.
    const Case cases[] = {{"Game", ""}, {"Game", "No.Such.Key"}, {"", "System.Close"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + " / " + c.key);
        Use(c.folder, "ja");
        WorldTextBase* t = MakeText("authored", c.key);
        EXPECT_EQ(t->text(), "authored");
        if (Engine::UI::Text::defaultFont()) {
            // The eight letters of "authored" give 32 vertices, so the mesh is built even when no
            // lookup succeeds.
            EXPECT_EQ(t->mesh()->vertexCount(), 8 * 4);
        }
    }
}

TEST_F(WorldTextBaseTest, CopiesOfATemplateCarryTheKeyAndResolveIt) {
    ASSERT_NE(Engine::TypeRegistry::Find(std::type_index(typeid(WorldTextBase))), nullptr);
    Use("Game", "en_US");
    // The original is made as a template, so it serves as a source for copies. The resolved text
    // is checked on the copy alone.
    auto* original = GameObject::Create("Sign", {.asTemplate = true});
    auto* authored = original->AddComponent<WorldTextBase>();
    authored->SetText("authored");
    authored->SetTextKey("System.Close");
    authored->SetFontSize(0.25f);

    GameObject* copy = GameObject::Instantiate(original);
    auto* t = copy->GetComponent<WorldTextBase>();
    ASSERT_NE(t, nullptr);
    // The copy keeps its key next to the resolved text, and the changed font size comes across
    // too.
    EXPECT_EQ(t->textKey(), "System.Close");
    EXPECT_FLOAT_EQ(t->fontSize(), 0.25f);
    EXPECT_EQ(t->text(), "Close");
}

}  // namespace
