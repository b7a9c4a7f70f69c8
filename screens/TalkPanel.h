#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"
#include "engine/reflect/EnumNames.h"
#include "engine/reflect/FieldList.h"
#include "engine/tween/Tween.h"
#include "screens/TalkType.h"
#include "ui/ButtonBase.h"
#include "ui/PanelBase.h"
#include "ui/UIManager.h"
#include "ui/UiTextBase.h"

namespace Engine::UI {
class CanvasGroup;
}

namespace Vornik {

// The master's scripted conversations. A talk is one entry of a fixed table:
// either the Normal window, where the master slides in beside a message box
// and the player taps through the lines (each with an optional voice), or the
// Paper window, a sheet the player closes when done reading. The end of a talk
// is reported once through onComplete; the owner then plays the next talk on
// the same panel or destroys it.
class TalkPanel : public Quillmoor::PanelBase {
    ENGINE_COMPONENT(TalkPanel, Quillmoor::PanelBase)
public:
    // The talks, in their own header so that the game's mode table can name them.
    using TalkType = ::Vornik::TalkType;

    enum class WindowType { Normal = 0, Paper = 1 };
    friend ENGINE_ENUM_NAMES(WindowType, {WindowType::Normal, "Normal"}, {WindowType::Paper, "Paper"})

    // One line: a text key, or (when the key is empty) the text itself, and
    // the number of its voice clip (0: none).
    struct MessageInfo {
        std::string messageId;
        std::string message;
        int voiceId = 0;
    };

    struct TalkInfo {
        TalkType talkType = TalkType::Start1;
        WindowType windowType = WindowType::Normal;
        std::vector<MessageInfo> messages;
    };

    // The talk table, in its fixed order.
    static const std::vector<TalkInfo>& talks();
    // The first entry of the table for `talkType`; std::invalid_argument for a
    // value without one.
    static const TalkInfo& FindTalk(TalkType talkType);

    // How far the master stands off to the left when out of the window, and
    // how far the paper sheet sits below its place when hidden.
    static constexpr float kRoushiOffset = 400.0f;
    static constexpr float kPaperOffset = 32.0f;
    static constexpr float kDuration = 0.25f;

    // Invoked once when a talk has ended.
    std::function<void()> onComplete;

    void Setup();
    void PlayIn(TalkType talkType);
    void OnClickScreen();
    void OnClickSkip();
    void OnClickReadFinish();
    void SetTalkMessage(const MessageInfo& line);
    void PlayOut();

    const TalkInfo* currentTalk() const { return _currentTalk; }
    int messageIndex() const { return _messageIndex; }
    // The current talk is ending: further taps are ignored until the next PlayIn.
    bool isEnding() const { return _isEnding; }
    Engine::Vector2 roushiDefaultAnchoredPosition() const { return _roushiDefaultAnchoredPosition; }

    Engine::GameObject* type1Root() const { return _type1Root.get(); }
    Engine::RectTransform* roushiRoot() const { return _roushiRoot.get(); }
    Quillmoor::UiTextBase* message() const { return _message.get(); }
    Quillmoor::ButtonBase* screenTap() const { return _screenTap.get(); }
    Quillmoor::ButtonBase* skipButton() const { return _skipButton.get(); }
    Engine::GameObject* type2Root() const { return _type2Root.get(); }
    Engine::RectTransform* paperRoot() const { return _paperRoot.get(); }
    Quillmoor::ButtonBase* readFinishButton() const { return _readFinishButton.get(); }

protected:
    void OnDestroy() override;

private:
    Engine::UI::CanvasGroup* PaperGroup() const;
    void SetPaperAlpha(float alpha);
    void SetPaperY(float y);
    void SetRoushiX(float offset);
    void KillTweens();
    void Complete();
    void ReleaseLock();

    Engine::Ref<Engine::GameObject> _type1Root;
    Engine::Ref<Engine::RectTransform> _roushiRoot;
    Engine::Ref<Quillmoor::UiTextBase> _message;
    Engine::Ref<Quillmoor::ButtonBase> _screenTap;
    Engine::Ref<Quillmoor::ButtonBase> _skipButton;
    Engine::Ref<Engine::GameObject> _type2Root;
    Engine::Ref<Engine::RectTransform> _paperRoot;
    Engine::Ref<Quillmoor::ButtonBase> _readFinishButton;

    const TalkInfo* _currentTalk = nullptr;
    int _messageIndex = 0;
    Engine::Vector2 _roushiDefaultAnchoredPosition;
    bool _isEnding = false;
    Engine::Tween _roushiTween;
    Engine::Tween _paperFadeTween;
    Engine::Tween _paperMoveTween;
    // The lock taken while the paper closes, handed back to the same manager.
    Engine::Ref<Quillmoor::UIManager> _lockedUi;

    static void DeclareFields(Engine::FieldList<TalkPanel>& f);
};

}  // namespace Vornik
