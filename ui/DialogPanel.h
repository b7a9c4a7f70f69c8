#pragma once
#include <functional>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Ref.h"
#include "engine/reflect/EnumNames.h"
#include "engine/reflect/FieldList.h"
#include "engine/ui/Image.h"
#include "ui/ButtonBase.h"
#include "ui/CanvasType.h"
#include "ui/DialogContentsBase.h"
#include "ui/PanelBase.h"
#include "ui/UiTextBase.h"

namespace Quillmoor {

// The generic message box: a title, a message, optional plugged-in contents
// and zero, one or two buttons, all configured by one Setup from a Builder.
// A button calls the caller's callback with the dialog and leaves closing to
// it, so one callback can validate the contents before it closes.
class DialogPanel : public PanelBase {
    ENGINE_COMPONENT(DialogPanel, PanelBase)
public:
    enum class SizeType { Small = 0, Middle = 1, Large = 2 };
    enum class ButtonNum { Zero = 0, One = 1, Two = 2 };
    enum class ButtonColorType { Normal = 0, Good = 1, Bad = 2 };

    friend ENGINE_ENUM_NAMES(SizeType, {SizeType::Small, "Small"}, {SizeType::Middle, "Middle"},
                             {SizeType::Large, "Large"})
    friend ENGINE_ENUM_NAMES(ButtonNum, {ButtonNum::Zero, "Zero"}, {ButtonNum::One, "One"}, {ButtonNum::Two, "Two"})
    friend ENGINE_ENUM_NAMES(ButtonColorType, {ButtonColorType::Normal, "Normal"}, {ButtonColorType::Good, "Good"},
                             {ButtonColorType::Bad, "Bad"})

    // Everything one dialog shows. Texts are shown as given: callers look
    // text keys up themselves.
    class Builder {
    public:
        // The layer the caller means to create the dialog on; the dialog does
        // not read it, since the caller's CreatePanel has placed it already.
        CanvasType canvasType = CanvasType::Dialog;
        std::string title;
        std::string contentsPrefabPath;
        std::string message;
        ButtonNum buttonNum = ButtonNum::One;
        SizeType sizeType = SizeType::Middle;
        std::string leftButtonCaption = "Caption";
        std::string centerButtonCaption = "O K";
        std::string rightButtonCaption = "O K";
        ButtonColorType rightButtonColorType = ButtonColorType::Normal;
        std::function<void(DialogPanel*)> onClickLeftButton;
        std::function<void(DialogPanel*)> onClickCenterButton;
        std::function<void(DialogPanel*)> onClickRightButton;
        std::function<void(DialogContentsBase*)> onSetupContents;
        std::function<void(DialogPanel*)> onCompleteClose;
    };

    // The box height of each size.
    static float HeightOf(SizeType sizeType);

    // Fills the dialog from the builder. std::out_of_range for a size or a
    // button count outside its enumeration, with the dialog partly set up.
    void Setup(const Builder& builder);

    // The plugged-in contents when they are a T.
    template <class T> T* GetContents() const { return dynamic_cast<T*>(_contents.get()); }

    // Shows the dialog in its opening pose: the background clear and the box
    // raised above its resting place. Nothing moves it on from there; the
    // game shows dialogs through Setup alone.
    void Open() override;
    // Restores the resting pose, tells the builder's onCompleteClose, then
    // closes as every panel does.
    void Close(bool isDestroy, std::function<void()> onComplete = nullptr) override;
    // The back key answers as the left button of two (the way back), or the
    // only button; a dialog without buttons just keeps the key.
    bool OnBackKey() override;

    Engine::UI::Image* backGround() const { return _backGround.get(); }
    Engine::RectTransform* panelRoot() const { return _panelRoot.get(); }
    UiTextBase* title() const { return _title.get(); }
    UiTextBase* message() const { return _message.get(); }
    ButtonBase* leftButton() const { return _leftButton.get(); }
    UiTextBase* leftButtonCaption() const { return _leftButtonCaption.get(); }
    ButtonBase* centerButton() const { return _centerButton.get(); }
    UiTextBase* centerButtonCaption() const { return _centerButtonCaption.get(); }
    ButtonBase* rightButton() const { return _rightButton.get(); }
    UiTextBase* rightButtonCaption() const { return _rightButtonCaption.get(); }
    Engine::RectTransform* contentsRoot() const { return _contentsRoot.get(); }
    Engine::UI::Image* panelImage() const { return _panelImage.get(); }
    ButtonColorType rightButtonColorType() const { return _rightButtonColorType; }
    float defaultBackGroundAlpha() const { return _defaultBackGroundAlpha; }

    // Where Open raises the box to.
    static constexpr float kOpenRaise = 680.0f;

private:
    void BindButton(ButtonBase* button, UiTextBase* caption, const std::string& text,
                    std::function<void(DialogPanel*)> onClick);
    static void SetShown(ButtonBase* button, bool shown);
    void SetBackGroundAlpha(float alpha);
    void SetupContents(const std::string& path, const std::function<void(DialogContentsBase*)>& onSetupContents);

    Engine::Ref<Engine::UI::Image> _backGround;
    Engine::Ref<Engine::RectTransform> _panelRoot;
    Engine::Ref<UiTextBase> _title;
    Engine::Ref<UiTextBase> _message;
    Engine::Ref<ButtonBase> _leftButton;
    Engine::Ref<UiTextBase> _leftButtonCaption;
    Engine::Ref<ButtonBase> _centerButton;
    Engine::Ref<UiTextBase> _centerButtonCaption;
    Engine::Ref<ButtonBase> _rightButton;
    Engine::Ref<UiTextBase> _rightButtonCaption;
    Engine::Ref<Engine::RectTransform> _contentsRoot;
    float _defaultBackGroundAlpha = 1.0f;
    Engine::Ref<Engine::UI::Image> _panelImage;
    Engine::Ref<DialogContentsBase> _contents;
    std::function<void(DialogPanel*)> _onCompleteClose;
    std::function<void(DialogPanel*)> _onBackKey;
    // Kept as given; no colour scheme of the buttons reads it yet.
    ButtonColorType _rightButtonColorType = ButtonColorType::Normal;

    static void DeclareFields(Engine::FieldList<DialogPanel>& f);
};

}  // namespace Quillmoor
