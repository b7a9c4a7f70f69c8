/*
 * Checks a dialog panel made from a template on the Dialog layer and configured through a Builder
 * that carries its size, texts, buttons, contents and callbacks. Scratch templates are mounted
 * once for the suite, while SetUp gives each test a new dialog. Button tests send taps through the
 * event system and run frames afterwards, so a callback is reached the way a player would reach
 * it. Closing is checked without running a frame, because its callbacks and resets happen inside
 * the call.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "UIFixture.h"
#include "engine/content/Resources.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "ui/DialogContentsBase.h"
#include "ui/DialogPanel.h"

using namespace UITests;
using Quillmoor::CanvasType;
using Quillmoor::DialogContentsBase;
using Quillmoor::DialogPanel;

namespace {

namespace fs = std::filesystem;

// Two types on one base let GetContents be asked for the type that was plugged in and for one that
// was not. The template refers to NameEntryContents by its name in text.
class NameEntryContents : public DialogContentsBase {
    ENGINE_COMPONENT(NameEntryContents, DialogContentsBase)
};
class OtherContents : public DialogContentsBase {
    ENGINE_COMPONENT(OtherContents, DialogContentsBase)
};

// Contents templates in a scratch folder mounted over the content.
class ContentsFiles {
public:
    ContentsFiles() {
        // The process id in the folder name keeps test processes that run at the same time from
        // deleting each other's templates.
        root = fs::temp_directory_path() / ("vornik-dialog-" + std::to_string(::getpid()));
        fs::create_directories(root / "Prefabs/Dialog");
        std::ofstream(root / "Prefabs/Dialog/NameEntry.prefab")
            << R"({"rect": true, "components": [{"type": "NameEntryContents"}]})";
        std::ofstream(root / "Prefabs/Dialog/Plain.prefab") << R"({"rect": true})";
        Engine::Resources::Mount(root.string());
    }
    ~ContentsFiles() {
        Engine::Resources::Unmount(root.string());
        // The overload with an error code stores a failed delete there instead of throwing, since
        // an exception leaving a destructor would end the process.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    fs::path root;
};

// The dialog from the game's template on the Dialog layer.
class DialogPanelTest : public UIFixture {
protected:
    static void SetUpTestSuite() { files = new ContentsFiles(); }
    static void TearDownTestSuite() {
        delete files;
        files = nullptr;
    }
    void SetUp() override {
        UIFixture::SetUp();
        // SetUp runs for every test, but the initialiser of a function-level static runs once, so
        // the types are registered a single time per process.
        static const bool registered = [] {
            Engine::TypeRegistry::Register<DialogPanel>();
            Engine::TypeRegistry::Register<NameEntryContents>();
            Engine::TypeRegistry::Register<OtherContents>();
            return true;
        }();
        ASSERT_TRUE(registered);
        dialog = ui->CreatePanel<DialogPanel>(CanvasType::Dialog);
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(dialog->leftButton() && dialog->centerButton() && dialog->rightButton());
        // Taken before any Setup, so later size checks can show that Setup changes the height and
        // leaves the template's width alone.
        width = dialog->panelRoot()->sizeDelta().x;
    }
    // A missing component counts as not shown. The check reads the object's own flag, so a hidden
    // parent does not make it false.
    static bool Shown(const Engine::Component* c) { return c && c->gameObject()->activeSelf(); }
    void Press(Quillmoor::ButtonBase* button) {
        Tap(Engine::UI::EventSystem::ScreenPointOf(button->myRectTransform()));
        Frame();
        Frames(13);
    }

    static inline ContentsFiles* files = nullptr;
    DialogPanel* dialog = nullptr;
    float width = 0.0f;
};

TEST_F(DialogPanelTest, ABuilderAtItsDefaultsShowsAMiddleBoxWithAnOkButtonAndNoTexts) {
    DialogPanel::Builder builder;
    EXPECT_EQ(builder.canvasType, CanvasType::Dialog);
    EXPECT_EQ(builder.leftButtonCaption, "Caption");
    EXPECT_EQ(builder.rightButtonCaption, "O K");
    dialog->Setup(builder);
    EXPECT_EQ(dialog->panelRoot()->sizeDelta(), Engine::Vector2(width, 400.0f));
    EXPECT_FALSE(Shown(dialog->leftButton()));
    EXPECT_TRUE(Shown(dialog->centerButton()));
    EXPECT_FALSE(Shown(dialog->rightButton()));
    // With one button, the centre one shows the default of rightButtonCaption. The left default
    // differs, so using the wrong field would show up here.
    EXPECT_EQ(dialog->centerButtonCaption()->text(), "O K");
    EXPECT_FALSE(dialog->title()->enabled());
    EXPECT_FALSE(dialog->message()->enabled());
    EXPECT_FALSE(Shown(dialog->contentsRoot()));
    EXPECT_EQ(dialog->panelImage(), dialog->panelRoot()->gameObject()->GetComponent<Engine::UI::Image>());
}

TEST_F(DialogPanelTest, SizesAndButtonCountsOutsideTheirRangeAreRefused) {
    struct Case {
        DialogPanel::SizeType size;
        float height;
    };
    for (Case c : {Case{DialogPanel::SizeType::Small, 200.0f}, Case{DialogPanel::SizeType::Large, 600.0f}}) {
        DialogPanel::Builder builder;
        builder.sizeType = c.size;
        dialog->Setup(builder);
        EXPECT_EQ(dialog->panelRoot()->sizeDelta(), Engine::Vector2(width, c.height));
    }
    DialogPanel::Builder badSize;
    badSize.sizeType = static_cast<DialogPanel::SizeType>(3);
    EXPECT_THROW(dialog->Setup(badSize), std::out_of_range);
    DialogPanel::Builder badCount;
    badCount.buttonNum = static_cast<DialogPanel::ButtonNum>(-1);
    EXPECT_THROW(dialog->Setup(badCount), std::out_of_range);

    DialogPanel::Builder none;
    none.buttonNum = DialogPanel::ButtonNum::Zero;
    dialog->Setup(none);
    EXPECT_FALSE(Shown(dialog->leftButton()) || Shown(dialog->centerButton()) || Shown(dialog->rightButton()));
}

TEST_F(DialogPanelTest, TwoButtonsWorkWithoutALeftButtonInTheTemplate) {
    // DestroyImmediate removes the button at once instead of at the end of the frame. From then on
    // leftButton() gives null, which Setup must cope with when it lays out two buttons.
    Engine::Object::DestroyImmediate(dialog->leftButton()->gameObject());
    ASSERT_EQ(dialog->leftButton(), nullptr);
    DialogPanel* pressed = nullptr;
    DialogPanel::Builder builder;
    builder.buttonNum = DialogPanel::ButtonNum::Two;
    builder.rightButtonCaption = "Send";
    builder.onClickRightButton = [&](DialogPanel* d) { pressed = d; };
    ASSERT_NO_THROW(dialog->Setup(builder));
    EXPECT_FALSE(Shown(dialog->centerButton()));
    EXPECT_TRUE(Shown(dialog->rightButton()));
    EXPECT_EQ(dialog->rightButtonCaption()->text(), "Send");
    Frame();
    Press(dialog->rightButton());
    EXPECT_EQ(pressed, dialog);
    EXPECT_TRUE(Shown(dialog)) << "the dialog leaves closing to its caller";
}

TEST_F(DialogPanelTest, ContentsArePluggedUnderTheRootAndAnEmptyMessageStaysHidden) {
    DialogContentsBase* received = nullptr;
    int calls = 0;
    DialogPanel::Builder builder;
    builder.title = "Your name";
    builder.contentsPrefabPath = "Prefabs/Dialog/NameEntry";
    builder.onSetupContents = [&](DialogContentsBase* c) {
        received = c;
        ++calls;
    };
    dialog->Setup(builder);
    EXPECT_TRUE(Shown(dialog->contentsRoot()));
    EXPECT_FALSE(dialog->message()->enabled());
    EXPECT_TRUE(dialog->title()->enabled());
    EXPECT_EQ(dialog->title()->text(), "Your name");
    // No frame has run since Setup, so loading the template, parenting it and the callback all
    // take place inside that call.
    EXPECT_EQ(calls, 1);
    auto* contents = dialog->GetContents<NameEntryContents>();
    ASSERT_NE(contents, nullptr);
    EXPECT_EQ(received, contents);
    EXPECT_EQ(contents->transform()->parent(), dialog->contentsRoot());
    EXPECT_EQ(dialog->GetContents<OtherContents>(), nullptr);
}

TEST_F(DialogPanelTest, ContentsWithoutAContentsComponentReachTheCallerAsNone) {
    // A non-null marker that is not dereferenced. Starting from null, the check below would pass
    // even if the callback had not been called.
    DialogContentsBase* received = reinterpret_cast<DialogContentsBase*>(1);
    DialogPanel::Builder builder;
    builder.message = "text";
    builder.contentsPrefabPath = "Prefabs/Dialog/Plain";
    builder.onSetupContents = [&](DialogContentsBase* c) { received = c; };
    dialog->Setup(builder);
    EXPECT_EQ(received, nullptr);
    EXPECT_EQ(dialog->GetContents<DialogContentsBase>(), nullptr);
    EXPECT_TRUE(dialog->message()->enabled());
    EXPECT_EQ(dialog->message()->text(), "text");
}

TEST_F(DialogPanelTest, ACentreButtonWithoutACallbackDoesNothing) {
    dialog->Setup(DialogPanel::Builder{});
    Frame();
    Press(dialog->centerButton());
    EXPECT_TRUE(Shown(dialog));
    EXPECT_EQ(ui->GetPanel<DialogPanel>(), dialog);
}

TEST_F(DialogPanelTest, CloseRestoresTheRestingPoseAndTellsTheBuilderFirst) {
    std::vector<std::string> order;
    DialogPanel::Builder builder;
    builder.onCompleteClose = [&](DialogPanel* d) {
        EXPECT_EQ(d, dialog);
        order.push_back("onCompleteClose");
    };
    dialog->Setup(builder);
    // Read between Setup and Open, because Open sets the alpha to 0 and the authored value could
    // no longer be read.
    const float authoredAlpha = dialog->backGround()->color().a;
    dialog->onClose = [&] { order.push_back("onClose"); };

    dialog->Open();
    EXPECT_FLOAT_EQ(dialog->backGround()->color().a, 0.0f);
    EXPECT_EQ(dialog->panelRoot()->anchoredPosition(), Engine::Vector2(0.0f, DialogPanel::kOpenRaise));

    // Close follows Open with no frame between, so it starts from the raised, transparent pose.
    // When it returns, all three callbacks have run and the pose is back at rest. The Builder's
    // callback comes first, then onClose, then the one passed here.
    dialog->Close(true, [&] { order.push_back("onComplete"); });
    EXPECT_EQ(order, (std::vector<std::string>{"onCompleteClose", "onClose", "onComplete"}));
    EXPECT_FLOAT_EQ(dialog->backGround()->color().a, authoredAlpha);
    EXPECT_EQ(dialog->panelRoot()->anchoredPosition(), Engine::Vector2(0.0f, 0.0f));
    EXPECT_FALSE(Shown(dialog));
    EXPECT_EQ(ui->GetPanel<DialogPanel>(), nullptr);
}

}  // namespace
