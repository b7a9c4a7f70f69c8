#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/RectTransform.h"
#include "engine/input/Input.h"
#include "engine/reflect/FieldList.h"
#include "ui/PanelBase.h"
#include "ui/UiTextBase.h"

namespace Vornik {

// What a watch screen shows over the watched game: whose run it is, its score,
// a close button, and a message box for a run that cannot be shown or has
// ended. None of its graphics take pointer input: the watched game's own
// recorded presses must reach the game's HUD wherever they land, so the close
// button is pressed by the viewer's input, which the watch screen keeps from the
// game and hands over each frame (a press and a release on the button, or
// the Escape key).
class WatchPanel : public Quillmoor::PanelBase {
    ENGINE_COMPONENT(WatchPanel, Quillmoor::PanelBase)
public:
    static constexpr const char* kCloseSe = "Button02";

    // The player's name, and the score in the form of the run's mode
    // (Survival counts successes).
    void Setup(const std::string& playerName, double score, bool survival);
    void ShowMessage(const std::string& text);
    void HideMessage();
    bool messageShown() const;
    const std::string& messageText() const;

    // The viewer's input of this frame; without it the panel reads Input's own.
    void SetViewerInput(const std::vector<Engine::PointerEvent>* pointers,
                        const std::vector<Engine::Input::KeyChange>* keys);

    std::function<void()> onClickClose;

    // The back key closes the watch screen once the world's input is the
    // viewer's again (after the run, or for a refused one). While a run plays
    // the world's keys are the recorded player's: the viewer's own back key
    // comes with the viewer's input instead (Update).
    bool OnBackKey() override;

    Quillmoor::UiTextBase* nameText() const { return _nameText.get(); }
    Quillmoor::UiTextBase* scoreText() const { return _scoreText.get(); }
    Engine::RectTransform* closeButton() const { return _closeButton.get(); }
    Quillmoor::UiTextBase* messageLabel() const { return _messageText.get(); }

protected:
    void Update() override;

private:
    void CloseByViewer();

    Engine::Ref<Quillmoor::UiTextBase> _nameText;
    Engine::Ref<Quillmoor::UiTextBase> _scoreText;
    Engine::Ref<Engine::RectTransform> _closeButton;
    Engine::Ref<Engine::GameObject> _messageRoot;
    Engine::Ref<Quillmoor::UiTextBase> _messageText;
    const std::vector<Engine::PointerEvent>* _viewerPointers = nullptr;
    const std::vector<Engine::Input::KeyChange>* _viewerKeys = nullptr;
    // The viewer's press began on the close button.
    bool _pressedOnClose = false;

    static void DeclareFields(Engine::FieldList<WatchPanel>& f);
};

}  // namespace Vornik
