/*
 * Checks the life of a panel through closing, reopening and destruction by the manager that
 * created it. Callbacks record whether the panel was active and registered when they ran, so the
 * journal shows the order of the steps inside a close as well as the order of the callbacks.
 * Object destruction is seen after the next frame.
 */
#include "UIFixture.h"
#include "engine/ui/CanvasGroup.h"

using namespace UITests;
using Quillmoor::CanvasType;
using Journal = std::vector<std::string>;

namespace {

class PanelTest : public UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        panel = ui->CreatePanel<TestPanel>(CanvasType::Main);
        ASSERT_NE(panel, nullptr);
        // The raw pointer would dangle once the object is destroyed, while this reference turns
        // false and can still be tested.
        ref = panel;
        panel->onClose = [this] { journal.push_back(Describe("onClose")); };
    }
    // What a callback saw: its name, whether the panel was active, whether registered.
    std::string Describe(const std::string& what) const {
        // Reads the live panel, so it has to be called before the frame that destroys the object
        // has ended.
        return what + (panel->gameObject()->activeSelf() ? " active" : " inactive") +
               (ui->GetPanel<TestPanel>() == panel ? " registered" : " unregistered");
    }

    TestPanel* panel = nullptr;
    Engine::Ref<TestPanel> ref;
    Journal journal;
};

TEST_F(PanelTest, CloseWithDestroyUnregistersThenAnnouncesThenCompletes) {
    panel->Close(true, [this] { journal.push_back(Describe("onComplete")); });
    EXPECT_EQ(journal, (Journal{"onClose inactive unregistered", "onComplete inactive unregistered"}));
    EXPECT_TRUE(ref) << "the object goes at the end of the frame";
    Frame();
    EXPECT_FALSE(ref);
}

TEST_F(PanelTest, CloseWithoutDestroyKeepsThePanelForALaterOpen) {
    panel->Close(false, nullptr);
    EXPECT_EQ(journal, (Journal{"onClose inactive registered"}));
    Frame();
    ASSERT_TRUE(ref);
    panel->Open();
    EXPECT_TRUE(panel->gameObject()->activeSelf());
    panel->CloseImmediate(false);
    panel->OpenImmediate();
    EXPECT_TRUE(panel->gameObject()->activeSelf());
    // Two closes give two entries, and neither Open nor OpenImmediate adds one. A panel closed
    // without destroying stays registered.
    EXPECT_EQ(journal, (Journal{"onClose inactive registered", "onClose inactive registered"}));
}

TEST_F(PanelTest, CloseImmediateAnnouncesAndDestroysWhenAsked) {
    panel->CloseImmediate(true);
    EXPECT_EQ(journal, (Journal{"onClose inactive unregistered"}));
    Frame();
    EXPECT_FALSE(ref);
}

TEST_F(PanelTest, DestroyingAPanelIsNoClose) {
    ui->DestroyPanel(panel);
    Frame();
    EXPECT_FALSE(ref);
    EXPECT_TRUE(journal.empty());
}

// Shows the canvas group that a panel found at creation.
class GroupProbePanel : public Quillmoor::PanelBase {
    ENGINE_COMPONENT(GroupProbePanel, Quillmoor::PanelBase)
public:
    Engine::UI::CanvasGroup* group() const { return _myCanvasGroup; }
};

TEST_F(PanelTest, APanelCachesItsCanvasGroupWhenItHasOne) {
    for (bool withGroup : {false, true}) {
        auto* go = Engine::GameObject::Create("Probe", {.rectTransform = true, .active = false});
        // Both cases go through one comparison: without a group the expected value is null, so the
        // panel must keep a null pointer. The group is added before the probe, so it is there to
        // be found.
        auto* group = withGroup ? go->AddComponent<Engine::UI::CanvasGroup>() : nullptr;
        auto* probe = go->AddComponent<GroupProbePanel>();
        go->SetActive(true);
        EXPECT_EQ(probe->group(), group);
        EXPECT_EQ(probe->MyRectTransform(), go->transform());
        EXPECT_EQ(probe->myTransform(), go->transform());
    }
}

}  // namespace
