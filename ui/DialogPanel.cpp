/*
 * Turns one Builder into a configured message box and later runs the callbacks taken from it.
 * Setup sizes the box, shows and binds the buttons, fills the texts, then plugs in the contents;
 * it also copies the closing callback and the back key's action into members that Close and
 * OnBackKey read afterwards. Setup has to come before Open, because it records the background
 * alpha that Open sets to zero and Close puts back.
 */
#include "ui/DialogPanel.h"

#include <stdexcept>
#include <utility>

#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/reflect/FieldCodec.h"

namespace Quillmoor {

float DialogPanel::HeightOf(SizeType sizeType) {
    switch (sizeType) {
        case SizeType::Small: return 200.0f;
        case SizeType::Middle: return 400.0f;
        case SizeType::Large: return 600.0f;
    }
    throw std::out_of_range("DialogPanel: sizeType out of range");
}

void DialogPanel::SetShown(ButtonBase* button, bool shown) {
    if (button) button->gameObject()->SetActive(shown);
}

void DialogPanel::BindButton(ButtonBase* button, UiTextBase* caption, const std::string& text,
                             std::function<void(DialogPanel*)> onClick) {
    if (!button) return;
    // Switched on explicitly, because an earlier Setup with fewer buttons may have hidden it.
    button->gameObject()->SetActive(true);
    if (caption) caption->SetText(text);
    // An empty builder callback leaves a button that does nothing when pressed.
    button->SetOnClick([this, onClick = std::move(onClick)] {
        if (onClick) onClick(this);
    });
}

void DialogPanel::SetBackGroundAlpha(float alpha) {
    if (Engine::UI::Image* bg = _backGround.get()) {
        Engine::Color c = bg->color();
        c.a = alpha;
        bg->SetColor(c);
    }
}

void DialogPanel::Setup(const Builder& builder) {
    _onCompleteClose = builder.onCompleteClose;
    _rightButtonColorType = builder.rightButtonColorType;
    if (Engine::UI::Image* bg = _backGround.get()) _defaultBackGroundAlpha = bg->color().a;

    // The size is resolved before the box is looked up, so a bad value throws even when there is
    // no box. Only the height changes: a box 500 wide set to Middle becomes 500 by 400.
    const float height = HeightOf(builder.sizeType);
    if (Engine::RectTransform* box = _panelRoot.get())
        box->SetSizeDelta(Engine::Vector2(box->sizeDelta().x, height));

    switch (builder.buttonNum) {
        case ButtonNum::Two:
            // The back key gets its own copy of the callback, so state stored inside the function
            // object is not shared with the button's copy.
            _onBackKey = builder.onClickLeftButton;
            BindButton(_leftButton.get(), _leftButtonCaption.get(), builder.leftButtonCaption, builder.onClickLeftButton);
            SetShown(_centerButton.get(), false);
            BindButton(_rightButton.get(), _rightButtonCaption.get(), builder.rightButtonCaption,
                       builder.onClickRightButton);
            break;
        case ButtonNum::One:
            _onBackKey = builder.onClickCenterButton;
            SetShown(_leftButton.get(), false);
            BindButton(_centerButton.get(), _centerButtonCaption.get(), builder.centerButtonCaption,
                       builder.onClickCenterButton);
            SetShown(_rightButton.get(), false);
            break;
        case ButtonNum::Zero:
            // Clears an action left by an earlier Setup; OnBackKey then does nothing but keep the
            // key.
            _onBackKey = nullptr;
            SetShown(_leftButton.get(), false);
            SetShown(_centerButton.get(), false);
            SetShown(_rightButton.get(), false);
            break;
        default: throw std::out_of_range("DialogPanel: buttonNum out of range");
    }

    // Either a prefab path or a message turns the root on, so a dialog with only a title has it
    // off.
    if (Engine::RectTransform* root = _contentsRoot.get())
        root->gameObject()->SetActive(!builder.contentsPrefabPath.empty() || !builder.message.empty());

    if (UiTextBase* text = _message.get()) {
        text->SetEnabled(!builder.message.empty());
        if (!builder.message.empty()) text->SetText(builder.message);
    }
    if (UiTextBase* text = _title.get()) {
        text->SetEnabled(!builder.title.empty());
        if (!builder.title.empty()) text->SetText(builder.title);
    }

    if (!builder.contentsPrefabPath.empty()) SetupContents(builder.contentsPrefabPath, builder.onSetupContents);

    _panelImage = _panelRoot ? _panelRoot->gameObject()->GetComponent<Engine::UI::Image>() : nullptr;
}

// The callback is skipped when there is no contents root or the prefab fails to load. It does run
// when the prefab loads but carries no DialogContentsBase, and then receives null, so callbacks
// must test their argument.
void DialogPanel::SetupContents(const std::string& path,
                                const std::function<void(DialogContentsBase*)>& onSetupContents) {
    Engine::RectTransform* root = _contentsRoot.get();
    if (!root) return;
    root->gameObject()->SetActive(true);
    auto original = Engine::Resources::Load<Engine::GameObject>(path);
    if (!original) {
        // Nothing to plug in; the dialog stays usable with its texts and buttons.
        Engine::Log::Warning("Load Failed! path = " + path);
        _contents = nullptr;
        return;
    }
    Engine::GameObject* made = Engine::GameObject::Instantiate(original.get(), root);
    _contents = made ? made->GetComponent<DialogContentsBase>() : nullptr;
    if (onSetupContents) onSetupContents(_contents.get());
}

void DialogPanel::Open() {
    PanelBase::Open();
    SetBackGroundAlpha(0.0f);
    if (Engine::RectTransform* box = _panelRoot.get()) box->SetAnchoredPosition(Engine::Vector2(0.0f, kOpenRaise));
}

void DialogPanel::Close(bool isDestroy, std::function<void()> onComplete) {
    SetBackGroundAlpha(_defaultBackGroundAlpha);
    if (Engine::RectTransform* box = _panelRoot.get()) box->SetAnchoredPosition(Engine::Vector2(0.0f, 0.0f));
    // Runs before the base class starts to close or destroy the panel, so the callback can still
    // read it. It stays stored, so a second Close calls it again. The onComplete parameter is
    // separate and goes to the base class.
    if (_onCompleteClose) _onCompleteClose(this);
    PanelBase::Close(isDestroy, std::move(onComplete));
}

// _panelImage and _contents are left out because Setup fills them at run time.
void DialogPanel::DeclareFields(Engine::FieldList<DialogPanel>& f) {
    f.Add("_backGround", &DialogPanel::_backGround)
        .Add("_panelRoot", &DialogPanel::_panelRoot)
        .Add("_title", &DialogPanel::_title)
        .Add("_message", &DialogPanel::_message)
        .Add("_leftButton", &DialogPanel::_leftButton)
        .Add("_leftButtonCaption", &DialogPanel::_leftButtonCaption)
        .Add("_centerButton", &DialogPanel::_centerButton)
        .Add("_centerButtonCaption", &DialogPanel::_centerButtonCaption)
        .Add("_rightButton", &DialogPanel::_rightButton)
        .Add("_rightButtonCaption", &DialogPanel::_rightButtonCaption)
        .Add("_contentsRoot", &DialogPanel::_contentsRoot);
}

// A dialog holds the key from the panels under it, whatever its buttons.
bool DialogPanel::OnBackKey() {
    if (_onBackKey) _onBackKey(this);
    return true;
}

}  // namespace Quillmoor
