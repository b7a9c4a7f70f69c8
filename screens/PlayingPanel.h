#pragma once
#include <functional>
#include <string_view>

#include "engine/core/RectTransform.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "engine/reflect/FieldList.h"
#include "engine/tween/Tween.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Image.h"
#include "gameplay/GameMode.h"
#include "screens/GetScore.h"
#include "screens/Roushi.h"
#include "screens/ShodanGauge.h"
#include "ui/ButtonBase.h"
#include "ui/PanelBase.h"
#include "ui/UiTextBase.h"

namespace Vornik {

// The interface over the 3D scene while a game runs: score, remaining time and
// level progress in the timed modes, the success count in Survival, the stance
// prompt, the Shodan bonus banner and gauge, score pop-ups and the master. It
// is also the game's touch surface: presses and releases over its rectangle
// become one-frame flags that the play state polls. It holds no game logic;
// the play state asks for every change of what it shows.
class PlayingPanel : public Quillmoor::PanelBase,
                     public Engine::UI::IPointerDownHandler,
                     public Engine::UI::IPointerUpHandler {
    ENGINE_COMPONENT(PlayingPanel, Quillmoor::PanelBase)
public:
    // Pop-ups made in advance, so that breaking a stack creates no objects.
    static constexpr int kGetScorePoolSize = 24;
    // Points of one chop gather into one pop-up: a tile that breaks within
    // this much game time of the last one, this close to it (a share of the
    // screen's height), with points of the same sign, adds to its pop-up.
    static constexpr float kGatherTime = GetScore::kPopTime;
    static constexpr float kGatherDistance = 0.1f;
    static constexpr float kBarOffset = 300.0f;
    static constexpr float kBarTime = 0.5f;
    static constexpr float kBannerY = -400.0f;
    static constexpr float kCaptionOffset = 800.0f;
    static constexpr float kBannerStepTime = 0.25f;

    // Invoked when either give-up button is pressed; set by the play state.
    std::function<void()> onClickRetire;

    bool isPointerDown() const { return _isPointerDown; }
    bool isPointerUp() const { return _isPointerUp; }
    // This frame's release came after this frame's press: a tap shorter than
    // a frame (false when the release ended an earlier press).
    bool isReleasedAfterPress() const { return _isReleasedAfterPress; }
    ShodanGauge* shodanGauge() const { return _shodanGauge.get(); }
    Roushi* roushi() const { return _roushi.get(); }

    void Setup(GameMode gameMode);
    void PlayInKamae();
    void PlayOutKamae();
    // Slides the bars of the current mode in.
    void PlayInGame();
    // Slides the bars out and hides them, then calls onComplete.
    Engine::Tween PlayOutGame(std::function<void()> onComplete = nullptr);
    void PlayRoushi(Roushi::MessageType id);
    // Only the timed-mode button; the Survival one stays usable.
    void SetEnableRetireButton(bool isEnable);
    // The total score with grouped digits, rounded as the result rounds it
    // (MainStatePlaying::RoundHalfToEven).
    void ApplyScore(double score);
    // A score pop-up at a screen point (pixels; x and y are used). The points
    // of the tiles of one chop gather into one pop-up (see kGatherTime).
    void PlayGetScore(double score, Engine::Vector3 screenPoint);
    void PlayInShodanBonus();
    Engine::Tween PlayInShodanGauge(std::function<void()> onComplete = nullptr);
    Engine::Tween StartShodanGauge(std::function<void()> onComplete = nullptr);
    Engine::Tween StopShodanGauge(std::function<void()> onComplete = nullptr);
    Engine::Tween PlayOutShodanBonus(std::function<void()> onComplete = nullptr);
    // Seconds; the caller never passes a negative remaining time.
    void SetRemainTime(float remainTime, float maxTime);
    void SetExp(int current, int max);
    // Already localised by the caller.
    void SetLevelText(std::string_view text);
    void SetSurvivalCount(int num);

    void OnPointerDown(Engine::UI::PointerEventData& eventData) override;
    void OnPointerUp(Engine::UI::PointerEventData& eventData) override;

protected:
    void Awake() override;
    void AfterUpdates() override;

private:
    // The pop-up that the next tile's points may join, and what it shows.
    struct Gathering {
        Engine::Ref<GetScore> popup;
        Engine::Vector3 firstPoint{};
        Engine::Vector3 lastPoint{};
        double score = 0.0;
        float time = 0.0f;
    };
    bool Joins(double score, Engine::Vector3 screenPoint) const;
    Gathering _gathering;

    void OnClickRetire();

    Engine::Ref<Engine::RectTransform> _timeAttackRoot;
    Engine::Ref<Engine::RectTransform> _headerRoot;
    Engine::Ref<Engine::RectTransform> _footerRoot;
    Engine::Ref<Engine::RectTransform> _kamaeRoot;
    Engine::Ref<Quillmoor::UiTextBase> _score;
    Engine::Ref<GetScore> _getScore;
    Engine::Ref<Engine::RectTransform> _getScoreRoot;
    Engine::Ref<Quillmoor::ButtonBase> _retireButton;
    Engine::Ref<Engine::UI::Image> _remainTimeGauge;
    Engine::Ref<Quillmoor::UiTextBase> _remainTime;
    Engine::Ref<Engine::UI::Image> _expGauge;
    Engine::Ref<Quillmoor::UiTextBase> _expText;
    Engine::Ref<Quillmoor::UiTextBase> _level;
    Engine::Ref<Roushi> _roushi;
    Engine::Ref<Engine::RectTransform> _shodanBonusRoot;
    Engine::Ref<Engine::RectTransform> _shodanBonusTextRectTransform;
    Engine::Ref<ShodanGauge> _shodanGauge;
    Engine::Ref<Engine::RectTransform> _survivalRoot;
    Engine::Ref<Engine::RectTransform> _survivalHeaderRoot;
    Engine::Ref<Quillmoor::ButtonBase> _survivalRetireButton;
    Engine::Ref<Quillmoor::UiTextBase> _survivalScoreCount;
    bool _isPointerDown = false;
    bool _isPointerUp = false;
    bool _isReleasedAfterPress = false;
    bool _isTimeAttack = true;

    static void DeclareFields(Engine::FieldList<PlayingPanel>& f);
};

}  // namespace Vornik
