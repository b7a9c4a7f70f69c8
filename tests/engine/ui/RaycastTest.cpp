/*
 * Sends points through EventSystem::RaycastAll and compares the names of the objects hit, front to
 * back. HitNames does the query, and the tests vary what decides the outcome: hierarchy, canvas
 * sorting, padding, groups, masks, transforms and graphics with an empty mesh. Elements are mostly
 * centred on the canvas, so their extents can be read as plus or minus half their size around
 * Centre(). The event system must exist before the first query, which SetUp sees to.
 */
#include "UiFixture.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectMask2D.h"

using namespace UiTest;

namespace {

// Draws nothing but still takes hits (an invisible hit area).
class HitArea : public Graphic {
protected:
    // The base class fills the mesh and Clear then empties it. The graphic keeps its rect but
    // contributes no vertices, which separates being hit from being drawn.
    void OnPopulateMesh(VertexHelper& vh) override {
        Graphic::OnPopulateMesh(vh);
        vh.Clear();
    }
};

class RaycastTest : public UiWorld {
protected:
    void SetUp() override {
        UiWorld::SetUp();
        canvas = MakeCanvas();
        events = MakeEventSystem();
    }
    // Keeps the order of the results, so a comparison with a list of names checks both who was hit
    // and who is in front.
    std::vector<std::string> HitNames(Vector2 p) {
        std::vector<RaycastResult> results;
        events->RaycastAll(p, results);
        std::vector<std::string> names;
        for (const auto& r : results) names.push_back(r.gameObject->name());
        return names;
    }
    // The point on screen where an element with a zero offset has its middle.
    static Vector2 Centre() { return Vector2(540, 960); }

    Canvas* canvas = nullptr;
    EventSystem* events = nullptr;
};

using Names = std::vector<std::string>;

TEST_F(RaycastTest, HitsComeFrontToBackAcrossHierarchyAndCanvasSortingOrder) {
    Image* back = MakeImage("Back", canvas->transform(), Vector2(), Vector2(300, 300));
    MakeImage("Child", back->transform(), Vector2(), Vector2(200, 200));
    MakeImage("Front", canvas->transform(), Vector2(), Vector2(100, 100));
    MakeImage("Elsewhere", canvas->transform(), Vector2(400, 0), Vector2(100, 100));
    // Children lie over their parent and later siblings over earlier ones. Elsewhere spans 350 to
    // 450 to the right, so it is not hit.
    EXPECT_EQ(HitNames(Centre()), (Names{"Front", "Child", "Back"}));
    // At 120 to the right the point is past Front (50) and Child (100) but still inside Back
    // (150).
    EXPECT_EQ(HitNames(Centre() + Vector2(120, 0)), (Names{"Back"}));

    // A canvas made earlier but sorted higher is in front of the first one.
    Canvas* top = MakeCanvas("Top");
    Canvas* under = MakeCanvas("Under");
    // Sorting order outranks creation order: Under is made last, yet -5 puts it behind the first
    // canvas, while 5 puts Top in front.
    top->SetSortingOrder(5);
    under->SetSortingOrder(-5);
    MakeImage("OnTop", top->transform(), Vector2(), Vector2(50, 50));
    MakeImage("Under", under->transform(), Vector2(), Vector2(50, 50));
    EXPECT_EQ(HitNames(Centre()), (Names{"OnTop", "Front", "Child", "Back", "Under"}));
}

// Positive padding moves an edge inwards and negative padding moves it outwards, each side on its
// own.
struct PaddingCase {
    Vector4 padding;  // left, bottom, right, top
    Vector2 offset;   // from the centre of a 100 x 100 image
    bool hit;
};

TEST_F(RaycastTest, PaddingShrinksOrGrowsTheHitRect) {
    // With -5 on each side the 100 x 100 rect reaches 55 from the centre, so (53, 53) hits. With
    // 60 on the left and right the edges cross, the left at 10 and the right at -10, and even the
    // centre misses.
    const PaddingCase cases[] = {
        {{0, 0, 0, 0}, {-45, 0}, true},
        {{10, 0, 0, 0}, {-45, 0}, false},   // 5 px inside the left edge, 10 px of padding
        {{10, 0, 0, 0}, {45, 0}, true},     // the right edge is not padded
        {{0, 0, 0, 10}, {0, 45}, false},
        {{0, 10, 0, 0}, {0, 45}, true},
        {{-20, 0, 0, 0}, {-60, 0}, true},   // 10 px outside, 20 px of negative padding
        {{-20, 0, 0, 0}, {60, 0}, false},
        {{-5, -5, -5, -5}, {53, 53}, true},
        {{60, 0, 60, 0}, {0, 0}, false},    // padded to nothing
    };
    Image* img = MakeImage("Img", canvas->transform(), Vector2(), Vector2(100, 100));
    for (const PaddingCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "padding " << c.padding.x << "," << c.padding.y << "," << c.padding.z << ","
                                        << c.padding.w << " at " << c.offset.x << "," << c.offset.y);
        // All four sides are set for each case, so nothing carries over from the one before.
        img->SetRaycastPadding(c.padding);
        EXPECT_EQ(!HitNames(Centre() + c.offset).empty(), c.hit);
    }
}

TEST_F(RaycastTest, GroupsTargetsInactiveObjectsAndMasksTakeGraphicsOutOfRaycasts) {
    MakeImage("Back", canvas->transform(), Vector2(), Vector2(300, 300));
    // The panel has no graphic of its own and never appears among the hits; it is there to carry
    // the group and later the mask.
    GameObject* panel = MakeElement("Panel", canvas->transform(), Vector2(0.5f, 0.5f), Vector2(), Vector2(200, 200));
    auto* group = panel->AddComponent<CanvasGroup>();
    Image* front = MakeImage("Front", panel->transform(), Vector2(), Vector2(100, 100));
    GameObject* sub = MakeElement("Sub", panel->transform(), Vector2(0.5f, 0.5f), Vector2(), Vector2(50, 50));
    sub->AddComponent<Image>();
    EXPECT_EQ(HitNames(Centre()), (Names{"Sub", "Front", "Back"}));

    group->SetBlocksRaycasts(false);
    // The group's setting reaches both children, while Back lies outside the panel and is
    // unaffected.
    EXPECT_EQ(HitNames(Centre()), (Names{"Back"}));
    // A group below that ignores its parents takes raycasts again.
    auto* subGroup = sub->AddComponent<CanvasGroup>();
    subGroup->SetIgnoreParentGroups(true);
    EXPECT_EQ(HitNames(Centre()), (Names{"Sub", "Back"}));
    // Restored so that the next checks depend on the target flag, the active state and the enabled
    // state alone.
    group->SetBlocksRaycasts(true);

    front->SetRaycastTarget(false);
    sub->SetActive(false);
    EXPECT_EQ(HitNames(Centre()), (Names{"Back"}));
    front->SetRaycastTarget(true);
    front->SetEnabled(false);
    EXPECT_EQ(HitNames(Centre()), (Names{"Back"}));
    // Front is back for the mask check, while Sub stays inactive to the end and so is absent from
    // the last two lists.
    front->SetEnabled(true);

    // A mask keeps the part of a child outside it from being hit.
    panel->AddComponent<RectMask2D>();
    // Front now reaches 140 from the centre but the masking panel only 100. At 90 both contain the
    // point; at 120 Front's own rect still does, and the mask rules it out.
    RT(front->gameObject())->SetSizeDelta(Vector2(280, 100));
    EXPECT_EQ(HitNames(Centre() + Vector2(90, 0)), (Names{"Front", "Back"}));
    EXPECT_EQ(HitNames(Centre() + Vector2(120, 0)), (Names{"Back"}));
}

TEST_F(RaycastTest, RotationAndScaleOfTheTransformsShapeTheHitArea) {
    Image* img = MakeImage("Img", canvas->transform(), Vector2(), Vector2(100, 100));
    EXPECT_TRUE(HitNames(Centre() + Vector2(60, 0)).empty());
    EXPECT_FALSE(HitNames(Centre() + Vector2(45, 45)).empty());

    img->transform()->SetLocalEulerAngles(Vector3(0, 0, 45));
    EXPECT_FALSE(HitNames(Centre() + Vector2(60, 0)).empty()) << "the diamond reaches 70 px along x";
    // Turned by 45 degrees, the square holds points with |x| + |y| up to about 70.7. (60, 0) gives
    // 60 and is inside, while (45, 45) gives 90 and is outside.
    EXPECT_TRUE(HitNames(Centre() + Vector2(45, 45)).empty()) << "the old corner is outside the diamond";

    img->transform()->SetLocalEulerAngles(Vector3(0, 0, 0));
    // Scaling a parent scales the hit area with the drawing.
    GameObject* holder = MakeElement("Holder", canvas->transform(), Vector2(0.5f, 0.5f), Vector2(), Vector2(100, 100));
    img->transform()->SetParent(holder->transform(), false);
    holder->transform()->SetLocalScale(Vector3(0.5f, 0.5f, 1));
    // Half scale leaves 25 on each side of the centre, so 40 misses and 20 hits.
    EXPECT_TRUE(HitNames(Centre() + Vector2(40, 0)).empty());
    EXPECT_FALSE(HitNames(Centre() + Vector2(20, 0)).empty());
    // Flattened to nothing, it cannot be hit.
    holder->transform()->SetLocalScale(Vector3(1, 0, 1));
    EXPECT_TRUE(HitNames(Centre()).empty());
}

TEST_F(RaycastTest, AGraphicThatDrawsNothingIsStillHitInFrontOfWhatIsBehindIt) {
    MakeImage("Back", canvas->transform(), Vector2(), Vector2(300, 300));
    GameObject* go = MakeElement("Hit", canvas->transform(), Vector2(0.5f, 0.5f), Vector2(), Vector2(100, 100));
    // Zero alpha on top of the empty mesh: neither keeps the graphic from being hit.
    go->AddComponent<HitArea>()->SetColor(Color(1, 1, 1, 0));
    EXPECT_EQ(HitNames(Centre()), (Names{"Hit", "Back"}));
    const auto& batches = canvas->drawBatches();
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0].vertices.size(), 4u) << "only the back image draws";
}

}  // namespace
