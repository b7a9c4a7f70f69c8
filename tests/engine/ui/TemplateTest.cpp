/*
 * Checks that instantiating a control copies its settings and redirects references within the
 * copied hierarchy to the new objects. A slider with a fill child is configured, copied with
 * GameObject::Instantiate, and the copy is compared field by field with what was set.
 */
#include "UiFixture.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UITypes.h"

using namespace UiTest;

namespace {

class UiTemplateTest : public UiWorld {};

TEST_F(UiTemplateTest, ACopiedControlKeepsItsSettingsAndPointsAtItsOwnParts) {
    RegisterUITypes();
    RegisterUITypes();  // a second call is harmless
    ASSERT_NE(TypeRegistry::Find("Button"), nullptr);
    ASSERT_NE(TypeRegistry::Find("Slider"), nullptr);

    Canvas* canvas = MakeCanvas();
    Image* bg = MakeImage("Slider", canvas->transform(), Vector2(), Vector2(400, 40));
    bg->SetRaycastPadding(Vector4(1, 2, 3, 4));
    auto* slider = bg->gameObject()->AddComponent<Slider>();
    Image* fill = MakeImage("Fill", bg->transform(), Vector2(), Vector2());
    ColorBlock colors;
    colors.pressedColor = Color(0.1f, 0.2f, 0.3f, 1.0f);
    colors.fadeDuration = 0.0f;
    slider->SetColors(colors);
    slider->SetFillRect(fill->rectTransform());
    // The range is widened before the value is set, so that 3 lies inside it.
    slider->SetMaxValue(4.0f);
    slider->SetValue(3.0f);

    GameObject* copy = GameObject::Instantiate(bg->gameObject(), canvas->transform());
    auto* s2 = copy->GetComponent<Slider>();
    ASSERT_NE(s2, nullptr);
    EXPECT_EQ(s2->colors(), colors);
    EXPECT_EQ(s2->maxValue(), 4.0f);
    EXPECT_EQ(s2->value(), 3.0f);
    EXPECT_EQ(copy->GetComponent<Image>()->raycastPadding(), Vector4(1, 2, 3, 4));
    ASSERT_NE(s2->fillRect(), nullptr);
    EXPECT_NE(s2->fillRect(), fill->rectTransform()) << "the copy drives its own fill";
    // A fill that still belonged to the source would move when the copy's value changes, so the
    // parent is checked as well as the pointer.
    EXPECT_EQ(s2->fillRect()->gameObject()->ParentObject(), copy);
    EXPECT_EQ(s2->targetGraphic(), copy->GetComponent<Image>());
}

}  // namespace
