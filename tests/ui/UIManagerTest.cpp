/*
 * Tests the UI manager as keeper of layered canvases and of one panel registry sorted by priority.
 * The fixture builds a fresh world and manager for each test; the tests create panels from prefabs
 * and compare the registry with the child order under the canvases. Destruction has two stages: a
 * panel leaves the registry at once, but its object lives until Frame() steps the world, so checks
 * that an object is gone follow a frame. Later tests cover refused panels, added canvases, point
 * conversion and the type names templates use.
 */
#include "UIFixture.h"
#include "engine/core/Log.h"
#include "engine/ui/GraphicRaycaster.h"

using namespace UITests;
using Quillmoor::CanvasType;
using Quillmoor::PanelBase;
using Quillmoor::UIManager;
using Strings = std::vector<std::string>;

namespace {

class UIManagerTest : public UIFixture {
protected:
    // Returns null if the manager refuses the prefab, so a test that dereferences the result
    // relies on the prefab existing.
    TestPanel* Make(const std::string& name, CanvasType layer = CanvasType::Main) {
        return ui->CreatePanel<TestPanel>("Prefabs/UI/" + name, layer);
    }
    // Lists panels in registry order across canvases, whereas the fixture's ChildNames() shows the
    // sibling order under one canvas.
    Strings RegistryNames() const {
        Strings names;
        for (PanelBase* p : ui->panels()) names.push_back(p->gameObject()->name());
        return names;
    }
};

TEST_F(UIManagerTest, LayersMapToTheirCanvasesAndDebugToNone) {
    struct Case {
        CanvasType type;
        const char* name;
    };
    for (Case c : {Case{CanvasType::Bg, "Bg"}, Case{CanvasType::Main, "Main"}, Case{CanvasType::Dialog, "Dialog"},
                   Case{CanvasType::Overlay, "Overlay"}, Case{CanvasType::System, "System"},
                   Case{CanvasType::SystemDialog, "SystemDialog"}}) {
        Engine::UI::Canvas* canvas = ui->GetCanvas(c.type);
        ASSERT_NE(canvas, nullptr) << c.name;
        EXPECT_EQ(canvas->gameObject()->name(), c.name);
    }
    // Debug is a real layer without a canvas, while 9 and -1 lie outside the layers. They give
    // null alike, so callers need a single check.
    EXPECT_EQ(ui->GetCanvas(CanvasType::Debug), nullptr);
    EXPECT_EQ(ui->GetCanvas(static_cast<CanvasType>(9)), nullptr);
    EXPECT_EQ(ui->GetCanvas(static_cast<CanvasType>(-1)), nullptr);
    ASSERT_NE(ui->systemOverlayCanvas(), nullptr);
    EXPECT_EQ(ui->systemOverlayCanvas()->gameObject()->name(), "SystemOverlay");
    EXPECT_NE(ui->uiCamera(), nullptr);
    EXPECT_NE(ui->BgCamera(), nullptr);
    EXPECT_NE(ui->rootCanvasScaler(), nullptr);
    EXPECT_EQ(ui->gameObject()->name(), "UIManager");
}

TEST_F(UIManagerTest, APanelByClassIsNamedAfterItsTemplateAndSnapsOverItsCanvas) {
    // With no path given, the class name selects the template, and the created object takes that
    // same name.
    TestPanel* panel = ui->CreatePanel<TestPanel>(CanvasType::Main);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->gameObject()->name(), "TestPanel");
    EXPECT_EQ(panel->transform()->parent(), ui->mainCanvas()->transform());
    EXPECT_NE(ui->GetPanel<TestPanel>("TestPanel"), nullptr);
    // transform() returns the base type, and the offset and size checked below exist on
    // RectTransform, hence the cast.
    auto* rt = dynamic_cast<Engine::RectTransform*>(panel->transform());
    ASSERT_NE(rt, nullptr);
    EXPECT_EQ(rt->anchoredPosition(), Engine::Vector2(30, -40)) << "kept as saved until its first frame";
    // Snapping happens during the frame. It clears the saved offset (30, -40) and the size delta,
    // which leaves the panel exactly as large as its canvas.
    Frame();
    EXPECT_EQ(rt->anchoredPosition(), Engine::Vector2(0, 0));
    EXPECT_EQ(rt->sizeDelta(), Engine::Vector2(0, 0));
    EXPECT_EQ(rt->rect().width, ui->mainCanvas()->rectTransform()->rect().width);
    EXPECT_EQ(rt->rect().height, ui->mainCanvas()->rectTransform()->rect().height);
}

TEST_F(UIManagerTest, PanelsStandInAscendingPriorityUnderEachCanvas) {
    // Priority3 is created before Priority1 so that creation order cannot pass for priority order.
    Make("Priority3", CanvasType::Overlay);
    Make("Priority1", CanvasType::Overlay);
    EXPECT_EQ(ChildNames(ui->overlayCanvas()), (Strings{"Priority1", "Priority3"}));

    Make("Priority5");
    Make("Priority1");
    Make("Priority3");
    EXPECT_EQ(ChildNames(ui->mainCanvas()), (Strings{"Priority1", "Priority3", "Priority5"}));
    EXPECT_EQ(ChildNames(ui->overlayCanvas()), (Strings{"Priority1", "Priority3"}))
        << "panels on another canvas keep their order";
    Strings registry = RegistryNames();
    // One registry spans both canvases: two panels on Overlay and three on Main make five.
    // Priorities 1 and 3 occur twice, and the order between equals is not pinned here.
    ASSERT_EQ(registry.size(), 5u);
    EXPECT_EQ(ui->panels().front()->Priority(), 1);
    EXPECT_EQ(ui->panels().back()->Priority(), 5);
}

TEST_F(UIManagerTest, GetPanelTakesTheLowestPriorityOfTheTypeAndHonoursTheName) {
    Make("Priority5");
    // OtherPanel has priority 2, so the registry runs 2, 3, 5 although the panels were made in the
    // order 5, 2, 3.
    ASSERT_NE(ui->CreatePanel<OtherPanel>("Prefabs/UI/Other2", CanvasType::Main), nullptr);
    Make("Priority3");

    ASSERT_NE(ui->GetPanel<TestPanel>(), nullptr);
    EXPECT_EQ(ui->GetPanel<TestPanel>()->Priority(), 3) << "the lower-priority OtherPanel is skipped";
    EXPECT_EQ(ui->GetPanel<OtherPanel>()->Priority(), 2);
    // Asking for the base class matches panels of either type, so the lowest priority overall
    // wins.
    EXPECT_EQ(ui->GetPanel<PanelBase>()->Priority(), 2);
    ASSERT_NE(ui->GetPanel<TestPanel>("Priority5"), nullptr);
    EXPECT_EQ(ui->GetPanel<TestPanel>("Priority5")->Priority(), 5);
    EXPECT_EQ(ui->GetPanel<TestPanel>("Other2"), nullptr) << "that name is on a panel of another type";
    EXPECT_EQ(ui->GetPanel<TestPanel>("Nobody"), nullptr);
}

TEST_F(UIManagerTest, DestroyingPanels) {
    TestPanel* five = Make("Priority5");
    TestPanel* three = Make("Priority3");
    // A Ref turns false once its object is destroyed, so it can still be tested after the frame,
    // when the raw pointers must no longer be used.
    Engine::Ref<TestPanel> fiveRef = five, threeRef = three;

    // Without a name, the first match in priority order goes: Priority3, though it was created
    // last.
    ui->DestroyPanel<TestPanel>();
    EXPECT_EQ(RegistryNames(), (Strings{"Priority5"})) << "only the first in priority order";
    EXPECT_TRUE(threeRef) << "gone only at the end of the frame";
    Frame();
    EXPECT_FALSE(threeRef);
    EXPECT_TRUE(fiveRef);

    ui->DestroyPanel<OtherPanel>();  // none registered: nothing happens
    EXPECT_EQ(RegistryNames(), (Strings{"Priority5"}));

    // An object made outside the registry is destroyed all the same.
    auto* stray = Engine::GameObject::Create("Stray", {.rectTransform = true})->AddComponent<TestPanel>();
    Engine::Ref<TestPanel> strayRef = stray;
    ui->DestroyPanel(stray);
    EXPECT_EQ(RegistryNames(), (Strings{"Priority5"}));

    // The registry empties at once, but the objects go with the next frame. The stray panel was
    // never registered, so its end comes from the DestroyPanel call above and not from this one.
    ui->DestroyAllPanel();
    EXPECT_TRUE(ui->panels().empty());
    Frame();
    EXPECT_FALSE(strayRef);
    EXPECT_FALSE(fiveRef);

    ui->DestroyAllPanel();
    EXPECT_TRUE(ui->panels().empty());
}

TEST_F(UIManagerTest, ARefusedPanelLogsItsPathAndLeavesNothingBehind) {
    struct Case {
        const char* path;
        CanvasType layer;
    };
    // The first three rows fail on the prefab: it is missing, carries no panel, or carries a panel
    // of another class. The last two use a good prefab with a layer that has no canvas.
    for (Case c : {Case{"Prefabs/UI/Missing", CanvasType::Main}, Case{"Prefabs/UI/NotAPanel", CanvasType::Main},
                   Case{"Prefabs/UI/Other2", CanvasType::Main}, Case{"Prefabs/UI/TestPanel", CanvasType::Debug},
                   Case{"Prefabs/UI/TestPanel", static_cast<CanvasType>(12)}}) {
        // A new capture per row keeps a warning from an earlier row with the same path from
        // satisfying a later one.
        Engine::LogCapture log;
        EXPECT_EQ(ui->CreatePanel<TestPanel>(c.path, c.layer), nullptr) << c.path;
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, c.path)) << c.path;
        EXPECT_TRUE(ui->panels().empty()) << c.path;
        for (auto layer : {CanvasType::Main, CanvasType::Overlay})
            EXPECT_TRUE(ChildNames(ui->GetCanvas(layer)).empty()) << c.path;
    }
    // Steps a frame so that pending destruction finishes, then checks that the Other2 row left no
    // panel of the wrong type in the world.
    Frame();
    EXPECT_EQ(Engine::World::Get().FindObjectOfType<OtherPanel>(), nullptr);
}

TEST_F(UIManagerTest, ACreatedCanvasStretchesOverTheRootWithItsOwnRaycaster) {
    Engine::UI::Canvas* canvas = ui->CreateCanvas("Extra");
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->gameObject()->name(), "Extra");
    EXPECT_EQ(canvas->transform()->parent(), ui->rootCanvas()->transform());
    EXPECT_NE(canvas->GetComponent<Engine::UI::GraphicRaycaster>(), nullptr);
    const Engine::RectTransform* rt = canvas->rectTransform();
    // Anchors from (0, 0) to (1, 1) with no size delta tie the canvas to its parent's size, so it
    // follows the root at any resolution.
    EXPECT_EQ(rt->anchorMin(), Engine::Vector2(0, 0));
    EXPECT_EQ(rt->anchorMax(), Engine::Vector2(1, 1));
    EXPECT_EQ(rt->sizeDelta(), Engine::Vector2(0, 0));
    EXPECT_EQ(rt->localScale(), Engine::Vector3(1, 1, 1));
    Frame();
    EXPECT_EQ(rt->rect().width, ui->rootCanvas()->rectTransform()->rect().width);
    EXPECT_EQ(rt->rect().height, ui->rootCanvas()->rectTransform()->rect().height);
}

TEST_F(UIManagerTest, ScreenPointsConvertInTheRootCanvas) {
    Engine::Vector2 local;
    // The screen is 1080 x 1920, so its centre (540, 960) is the local origin. The point (640,
    // 910) therefore becomes (100, -50), with one local unit per pixel.
    ASSERT_TRUE(ui->ScreenPointToLocalPointInRectangle(Engine::Vector2(540 + 100, 960 - 50), local));
    EXPECT_NEAR(local.x, 100.0f, 1e-3f);
    EXPECT_NEAR(local.y, -50.0f, 1e-3f);
    Engine::Vector3 world;
    EXPECT_TRUE(ui->ScreenPointToWorldPointInRectangle(Engine::Vector2(10, 20), world));

    // Without an interface camera there is no world point.
    auto* bare = Engine::GameObject::Create("Bare")->AddComponent<UIManager>();
    // Starts from a non-zero value to show that a failed conversion still writes its output and
    // resets it to zero.
    world = Engine::Vector3(5, 5, 5);
    EXPECT_FALSE(bare->ScreenPointToWorldPointInRectangle(Engine::Vector2(10, 20), world));
    EXPECT_EQ(world, Engine::Vector3(0, 0, 0));
}

}  // namespace

namespace {

// Templates refer to component types by name, so renaming a class or dropping its registration
// would break the content that names it. This list catches that.
TEST(UITypesTest, TemplatesCanNameEveryFrameworkInterfaceType) {
    Quillmoor::RegisterUITypes();
    Quillmoor::RegisterUITypes();  // a second call is harmless
    for (const char* name : {"UIManager", "PanelBase", "FadePanel", "Fader", "ButtonBase", "GraphicCast", "ImageBase",
                             "ToggleBase", "RawImageBase", "InputLockBehaviour", "InputManager", "UiTextBase",
                             "SafeAreaSizeFitter", "Button", "Canvas"})
        EXPECT_NE(Engine::TypeRegistry::Find(name), nullptr) << name;
}

}  // namespace
