/*
 * Fills the labels and message box of the watch screen and turns the viewer's input into one close
 * request. A click on the button, Escape and the back key all end in CloseByViewer, which calls
 * onClickClose. The widget references may be empty: the methods here check them and skip the part
 * that is missing.
 */
#include "screens/WatchPanel.h"

#include <cmath>
#include <cstdint>

#include "engine/reflect/FieldCodec.h"
#include "engine/ui/RectTransformUtility.h"
#include "services/SoundManager.h"
#include "ui/TextData.h"

namespace Vornik {

void WatchPanel::DeclareFields(Engine::FieldList<WatchPanel>& f) {
    f.Add("_nameText", &WatchPanel::_nameText)
        .Add("_scoreText", &WatchPanel::_scoreText)
        .Add("_closeButton", &WatchPanel::_closeButton)
        .Add("_messageRoot", &WatchPanel::_messageRoot)
        .Add("_messageText", &WatchPanel::_messageText);
}

void WatchPanel::Setup(const std::string& playerName, double score, bool survival) {
    if (Quillmoor::UiTextBase* name = _nameText.get()) name->SetText(playerName);
    // A score as the server keeps it, a double; shown as the whole number it is.
    const double shown = std::isfinite(score) ? std::round(score) : 0.0;
    // Below 9.0e15 a double still holds every whole number exactly and fits std::int64_t, so the
    // cast is defined: 1234.6 gives 1235, while 1e16 or NaN gives 0.
    const auto whole = static_cast<std::int64_t>(std::fabs(shown) < 9.0e15 ? shown : 0.0);
    if (Quillmoor::UiTextBase* text = _scoreText.get())
        text->SetFormattedText(Quillmoor::TextData::Get(survival ? "Result.SurvivalScore" : "Result.Score"), whole);
}

void WatchPanel::ShowMessage(const std::string& text) {
    // The text goes in first, so the box does not appear with the previous message.
    if (Quillmoor::UiTextBase* message = _messageText.get()) message->SetText(text);
    if (Engine::GameObject* root = _messageRoot.get()) root->SetActive(true);
}

void WatchPanel::HideMessage() {
    if (Engine::GameObject* root = _messageRoot.get()) root->SetActive(false);
}

bool WatchPanel::messageShown() const {
    const Engine::GameObject* root = _messageRoot.get();
    return root && root->activeSelf();
}

const std::string& WatchPanel::messageText() const {
    // Gives the returned reference something that outlives the call when there is no label.
    static const std::string none;
    const Quillmoor::UiTextBase* message = _messageText.get();
    return message ? message->text() : none;
}

void WatchPanel::SetViewerInput(const std::vector<Engine::PointerEvent>* pointers,
                                   const std::vector<Engine::Input::KeyChange>* keys) {
    // Only the pointers are kept, so both vectors must stay alive for as long as Update may read
    // them.
    _viewerPointers = pointers;
    _viewerKeys = keys;
    _pressedOnClose = false;
}

void WatchPanel::Update() {
    const auto& pointers = _viewerPointers ? *_viewerPointers : Engine::Input::pointerEvents();
    // Closing waits until both loops are done, as the handler may destroy the panel whose members
    // they read.
    bool close = false;
    const Engine::RectTransform* button = _closeButton.get();
    for (const Engine::PointerEvent& e : pointers) {
        if (!button || e.phase == Engine::PointerPhase::Move) continue;
        const bool on = Engine::UI::RectTransformUtility::RectangleContainsScreenPoint(button, e.position);
        if (e.phase == Engine::PointerPhase::Down) _pressedOnClose = on;
        else if (e.phase == Engine::PointerPhase::Up) {
            close = close || (_pressedOnClose && on);
            _pressedOnClose = false;
        }
    }
    if (_viewerKeys)
        for (const Engine::Input::KeyChange& k : *_viewerKeys)
            if (k.key == Engine::KeyCode::Escape && k.held) close = true;
    if (close) CloseByViewer();
}

// Declines while the viewer's keys are supplied, since Update handles their Escape, and when no
// close handler is set.
bool WatchPanel::OnBackKey() {
    if (_viewerKeys || !onClickClose) return false;
    CloseByViewer();
    return true;
}

void WatchPanel::CloseByViewer() {
    if (!onClickClose) return;
    if (auto* sound = Quillmoor::SoundManager::instance()) sound->PlaySE(kCloseSe);
    // The handler may take the panel down; a copy keeps the call whole.
    auto handler = onClickClose;
    // Nothing may touch the panel's members after this call.
    handler();
}

}  // namespace Vornik
