/*
 * Tests on-screen labels: the text they take from their key on creation, formatted text, tag
 * stripping, and their colour under a tinted parent graphic. A label has two colours: color() is
 * its own, while the base Engine::UI::Text::color() is what is shown, its own colour multiplied by
 * the tint of the nearest graphic above. That product is worked out during a frame, so the tint
 * tests step the world before reading it.
 */
#include <gtest/gtest.h>

#include "TextFixture.h"
#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/UITypes.h"
#include "ui/TextBase.h"
#include "ui/UiTextBase.h"

using Engine::Color;
using Engine::GameObject;
using Engine::World;
using Quillmoor::UiTextBase;

namespace {

class UiTextBaseTest : public TextTests::TextFixture {
protected:
    void SetUp() override {
        // A function-local static runs its initialiser once per process, while SetUp runs before
        // each test, so the types are registered a single time.
        static const bool registered = [] {
            Engine::UI::RegisterUITypes();
            Quillmoor::RegisterTextTypes();
            return true;
        }();
        ASSERT_TRUE(registered);
        // The base SetUp mounts the test tables and sets the device language to "ja". Without it
        // the labels would depend on the game's own content and the machine's locale.
        TextFixture::SetUp();
    }

    static void Frame() { World::Get().Step(1.0f / 60.0f); }

    // A label authored with `text` and `key` in `color`, created under `parent`.
    static UiTextBase* MakeLabel(const std::string& text, const std::string& key, Engine::Transform* parent = nullptr,
                                 Color color = Color::white()) {
        // Created inactive so that the label does not start before its text, key and colour are in
        // place. The key is resolved once, so a key set after that would come too late.
        auto* o = GameObject::Create("Label", {.rectTransform = true, .active = false});
        o->transform()->SetParent(parent, false);
        auto* label = o->AddComponent<UiTextBase>();
        label->SetText(text);
        label->SetTextKey(key);
        // The qualified call sets the base colour directly, past the label's own SetColor(), as an
        // authored value. The label later reports it as its own colour.
        label->Engine::UI::Text::SetColor(color);
        o->SetActive(true);
        return label;
    }
    // The tint comes from the graphic, so a plain Image stands in for a button and no Button
    // component is needed.
    static Engine::UI::Image* MakeButtonGraphic() {
        return GameObject::Create("Button", {.rectTransform = true})->AddComponent<Engine::UI::Image>();
    }
};

TEST_F(UiTextBaseTest, ShowsTheTextOfItsKeyAtCreation) {
    EXPECT_EQ(MakeLabel("authored", "System.Close")->text(), "とじる");
    Use("Game", "en_US");
    UiTextBase* english = MakeLabel("authored", "Result.Score");
    EXPECT_EQ(english->text(), "{0:#,0} pts");
    // The label's current text serves as the format, and "{0:#,0}" groups 12345 as "12,345".
    // Afterwards the placeholder is gone, so another value would need the format fetched again.
    english->SetFormattedText(english->text(), 12345);
    EXPECT_EQ(english->text(), "12,345 pts");
}

TEST_F(UiTextBaseTest, AMalformedFormatIsLoggedOnceAndShownAsItStands) {
    UiTextBase* label = MakeLabel("authored", "");
    Engine::LogCapture log;
    // The brace is never closed. The same bad format on three calls logs one error, so a screen
    // that sets its text each frame does not flood the log.
    for (int frame = 0; frame < 3; ++frame) label->SetFormattedText("{0:#,0 pts", 12345);
    EXPECT_EQ(label->text(), "{0:#,0 pts");
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "Malformed text format"));
    label->SetFormattedText("{0:#,0} pts", 12345);
    EXPECT_EQ(label->text(), "12,345 pts");
}

TEST_F(UiTextBaseTest, KeepsItsAuthoredTextWithoutAUsableKey) {
    // A missing key reads as an empty text, so the label treats an empty result as nothing to show
    // and keeps what was authored.
    for (const char* key : {"", "No.Such.Key", "Test.Empty"}) EXPECT_EQ(MakeLabel("authored", key)->text(), "authored") << key;
    Use("", "ja");
    EXPECT_EQ(MakeLabel("authored", "System.Close")->text(), "authored");
}

TEST_F(UiTextBaseTest, ResolvesItsKeyOnceNotEveryFrame) {
    UiTextBase* label = MakeLabel("authored", "System.Close");
    // Replaces the resolved text. If the key were looked up again on a frame, the two steps below
    // would bring "とじる" back.
    label->SetText("rewritten by its screen");
    Frame();
    Frame();
    EXPECT_EQ(label->text(), "rewritten by its screen");
}

TEST_F(UiTextBaseTest, TemplatesCarryTheKeyAndTheAuthoredColour) {
    // Loads from the mounted Game folder, since the fixture has taken the other folders off the
    // search path.
    auto tmpl = Engine::Resources::Load<GameObject>("Prefabs/Caption");
    ASSERT_NE(tmpl, nullptr);
    GameObject* caption = GameObject::Instantiate(tmpl.get(), nullptr);
    auto* label = caption->transform()->Find("Label")->gameObject()->GetComponent<UiTextBase>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->textKey(), "System.Close");
    EXPECT_EQ(label->text(), "とじる");
    EXPECT_EQ(label->color(), Color(1.0f, 0.5f, 0.5f, 1.0f));
}

TEST_F(UiTextBaseTest, MultipliesItsColourByTheParentTint) {
    Engine::UI::Image* button = MakeButtonGraphic();
    UiTextBase* label = MakeLabel("Go", "", button->transform(), Color(1.0f, 0.5f, 0.5f, 1.0f));
    Frame();
    EXPECT_EQ(label->Engine::UI::Text::color(), Color(1.0f, 0.5f, 0.5f, 1.0f));

    // The tint a pressed button gives its graphic.
    button->CrossFadeColor(Color(0.5f, 0.5f, 0.5f, 1.0f), 0.0f, true);
    Frame();
    // Channel by channel: 1.0 x 0.5 = 0.5, 0.5 x 0.5 = 0.25, and alpha 1 x 1 = 1. The fade has
    // zero duration, so one frame is enough to see it.
    EXPECT_EQ(label->Engine::UI::Text::color(), Color(0.5f, 0.25f, 0.25f, 1.0f));
    EXPECT_EQ(label->color(), Color(1.0f, 0.5f, 0.5f, 1.0f));  // its own colour is unchanged

    // A colour set under the tint keeps the multiplication.
    label->SetColor(Color(0.0f, 1.0f, 1.0f, 0.5f));
    Frame();
    EXPECT_EQ(label->Engine::UI::Text::color(), Color(0.0f, 0.5f, 0.5f, 0.5f));

    button->CrossFadeColor(Color::white(), 0.0f, true);
    Frame();
    // Back to white, the label shows its full colour again. The product is therefore taken from
    // its own colour each time and not from the colour last shown, which would only get darker.
    EXPECT_EQ(label->Engine::UI::Text::color(), Color(0.0f, 1.0f, 1.0f, 0.5f));
}

TEST_F(UiTextBaseTest, FindsTheNearestGraphicAboveEvenPastPlainObjects) {
    Engine::UI::Image* button = MakeButtonGraphic();
    auto* holder = GameObject::Create("Holder", {.rectTransform = true});
    // The holder has no graphic, so the search must go on past it to the button. A white label
    // then shows the tint itself, alpha included.
    holder->transform()->SetParent(button->transform(), false);
    button->CrossFadeColor(Color(0.5f, 0.5f, 0.5f, 0.5f), 0.0f, true);
    UiTextBase* label = MakeLabel("Go", "", holder->transform());
    Frame();
    EXPECT_EQ(label->Engine::UI::Text::color(), Color(0.5f, 0.5f, 0.5f, 0.5f));

    // Its own graphic's tint is not a parent tint.
    UiTextBase* alone = MakeLabel("Alone", "");
    alone->CrossFadeColor(Color(0.5f, 0.5f, 0.5f, 1.0f), 0.0f, true);
    Frame();
    EXPECT_EQ(alone->Engine::UI::Text::color(), Color::white());
}

TEST_F(UiTextBaseTest, SettingTheSameColourChangesNothing) {
    Engine::UI::Image* button = MakeButtonGraphic();
    button->CrossFadeColor(Color(0.5f, 0.5f, 0.5f, 1.0f), 0.0f, true);
    UiTextBase* label = MakeLabel("Go", "", button->transform(), Color(1.0f, 0.5f, 0.5f, 1.0f));
    Frame();
    const Color shown = label->Engine::UI::Text::color();
    // This equals the label's own colour but not the tinted one on show, (0.5, 0.25, 0.25). The
    // comparison has to use the former, or the label would be redrawn and lose its tint until the
    // next frame.
    label->SetColor(Color(1.0f, 0.5f, 0.5f, 1.0f));
    EXPECT_FALSE(label->isDirty());
    EXPECT_EQ(label->Engine::UI::Text::color(), shown);

    label->SetColor(Color::red());
    EXPECT_TRUE(label->isDirty());
    EXPECT_EQ(label->Engine::UI::Text::color(), Color::red());  // untinted until the frame's follow-up
    Frame();
    EXPECT_FALSE(label->isDirty());
    EXPECT_EQ(label->Engine::UI::Text::color(), Color(0.5f, 0.0f, 0.0f, 1.0f));
}

TEST_F(UiTextBaseTest, ALostParentGraphicCountsAsWhite) {
    Engine::UI::Image* button = MakeButtonGraphic();
    auto* holder = GameObject::Create("Holder", {.rectTransform = true});
    holder->transform()->SetParent(button->transform(), false);
    button->CrossFadeColor(Color(0.5f, 0.5f, 0.5f, 1.0f), 0.0f, true);
    UiTextBase* label = MakeLabel("Go", "", holder->transform(), Color(1.0f, 0.5f, 0.5f, 1.0f));
    Frame();
    // The holder is moved out first, because destroying the button would otherwise take the label
    // along with it.
    holder->transform()->SetParent(nullptr, false);
    Engine::Object::Destroy(button->gameObject());
    // The button goes at the end of this frame, and the second frame lets the label settle without
    // it. Multiplying by white leaves its own colour.
    Frame();
    Frame();
    EXPECT_EQ(label->Engine::UI::Text::color(), Color(1.0f, 0.5f, 0.5f, 1.0f));
}

TEST_F(UiTextBaseTest, PlainTextReadsWithoutItsTags) {
    auto* o = GameObject::Create("Plain", {.rectTransform = true});
    auto* text = o->AddComponent<Quillmoor::TextBase>();
    text->SetText("<b>Break</b> the <color=#ff0000>red</color> tiles");
    EXPECT_EQ(text->text(), "Break the red tiles");
    EXPECT_EQ(text->rawText(), "<b>Break</b> the <color=#ff0000>red</color> tiles");
    // A tag ends at the first '>' after its '<'.
    text->SetText("a <x> b > c");
    // Removing "<x>" leaves the spaces on both sides, hence two in a row. The later '>' has no '<'
    // before it and stays.
    EXPECT_EQ(text->text(), "a  b > c");
    text->SetText("<size=40>瓦</size>を割れ");
    EXPECT_EQ(text->text(), "瓦を割れ");
}

}  // namespace
