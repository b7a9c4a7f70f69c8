#pragma once
#include <functional>
#include <string>

#include "engine/core/Ref.h"
#include "engine/core/RectTransform.h"
#include "engine/reflect/FieldList.h"
#include "ui/PanelBase.h"
#include "ui/ButtonBase.h"
#include "ui/UiTextBase.h"

namespace Vornik {

// The paper sheet with a game's outcome. The timed layout shows the score,
// the tiles broken per colour and the title; the Survival layout only the
// success count. Both report their buttons through the four callbacks, and
// the sheet slides and fades in and out with a paper sound, holding the
// interface's input lock while it moves.
class ResultPanel : public Quillmoor::PanelBase {
    ENGINE_COMPONENT(ResultPanel, Quillmoor::PanelBase)
public:
    // Seconds for both the slide and the fade; sharing one value makes them end together, which
    // matters because the end of the fade also unlocks the input.
    static constexpr float kMoveDuration = 0.5f;
    // Negative, so the sheet waits below its resting place; Open rises from here and Close sinks
    // back to it.
    static constexpr float kHiddenOffsetY = -32.0f;
    // Public because the helper that plays it is a free function in the source file. The same
    // sound serves opening and closing.
    static constexpr const char* kPaperSe = "Paper";

    // The grade is shown exactly as passed, so it has to be display text already. The counts are
    // placed behind a multiplication sign: 12 appears as × 12.
    void SetupTimeAttack(int score, int blueKawaraCount, int redKawaraCount, int blackKawaraCount,
                         int yellowKawaraCount, const std::string& grade);
    void SetupTimeSurvival(int score);

    void Open() override;
    void Close(bool isDestroy, std::function<void()> onComplete = nullptr) override;
    // The back key leaves for the title, as the end button does.
    bool OnBackKey() override;

    std::function<void()> onClickEnd;
    std::function<void()> onClickRanking;
    std::function<void()> onClickTwitter;
    std::function<void()> onClickQuillmoor;
    // The "play again" button of both layouts: the same mode at once.
    std::function<void()> onClickRetry;

    // Marks the score as the player's new best of the mode.
    void SetNewBest(bool isNewBest);
    Quillmoor::ButtonBase* retryButton() const { return _retryButton.get(); }
    Engine::RectTransform* newBest() const { return _newBest.get(); }

    // This getter and those below return null for an element that is not assigned.
    Quillmoor::ButtonBase* endButton() const { return _endButton.get(); }
    Quillmoor::ButtonBase* rankingButton() const { return _rankingButton.get(); }
    Quillmoor::ButtonBase* twitterButton() const { return _twitterButton.get(); }
    Quillmoor::ButtonBase* quillmoorButton() const { return _quillmoorButton.get(); }
    Quillmoor::ButtonBase* survivalRankingButton() const { return _survivalRankingButton.get(); }
    Quillmoor::ButtonBase* survivalTwitterButton() const { return _survivalTwitterButton.get(); }
    Quillmoor::ButtonBase* survivalQuillmoorButton() const { return _survivalQuillmoorButton.get(); }
    Engine::RectTransform* timeAttackRoot() const { return _timeAttackRoot.get(); }
    Engine::RectTransform* survivalRoot() const { return _survivalRoot.get(); }
    Quillmoor::UiTextBase* scoreText() const { return _score.get(); }
    Quillmoor::UiTextBase* blueKawaraCountText() const { return _blueKawaraCount.get(); }
    Quillmoor::UiTextBase* redKawaraCountText() const { return _redKawaraCount.get(); }
    Quillmoor::UiTextBase* blackKawaraCountText() const { return _blackKawaraCount.get(); }
    Quillmoor::UiTextBase* yellowKawaraCountText() const { return _yellowKawaraCount.get(); }
    Quillmoor::UiTextBase* gradeText() const { return _grade.get(); }
    Quillmoor::UiTextBase* survivalScoreText() const { return _survivalScore.get(); }

protected:
    void OnDestroy() override;

private:
    // Takes the three buttons that differ between the layouts; the end button is connected inside.
    void BindButtons(Quillmoor::ButtonBase* ranking, Quillmoor::ButtonBase* twitter,
                     Quillmoor::ButtonBase* quillmoor);
    void SetAlpha(float alpha);
    // Each call needs one matching UnlockInput. An unmatched UnlockInput is harmless, as it
    // returns when the count is zero.
    void LockInput();
    void UnlockInput();

    // Never negative. It reaches 2 when Close starts while Open is still moving: each call adds
    // one, and each finished fade takes one off.
    int _heldLocks = 0;
    // Holds a value only between Close and the end of its fade.
    std::function<void()> _pendingClose;

    Engine::Ref<Engine::RectTransform> _timeAttackRoot;
    Engine::Ref<Quillmoor::UiTextBase> _score;
    Engine::Ref<Quillmoor::UiTextBase> _blueKawaraCount;
    Engine::Ref<Quillmoor::UiTextBase> _redKawaraCount;
    Engine::Ref<Quillmoor::UiTextBase> _blackKawaraCount;
    Engine::Ref<Quillmoor::UiTextBase> _yellowKawaraCount;
    Engine::Ref<Quillmoor::UiTextBase> _grade;
    Engine::Ref<Quillmoor::ButtonBase> _endButton;
    Engine::Ref<Quillmoor::ButtonBase> _rankingButton;
    Engine::Ref<Quillmoor::ButtonBase> _twitterButton;
    Engine::Ref<Quillmoor::ButtonBase> _quillmoorButton;
    Engine::Ref<Engine::RectTransform> _survivalRoot;
    Engine::Ref<Quillmoor::UiTextBase> _survivalScore;
    Engine::Ref<Quillmoor::ButtonBase> _survivalRankingButton;
    Engine::Ref<Quillmoor::ButtonBase> _survivalTwitterButton;
    Engine::Ref<Quillmoor::ButtonBase> _survivalQuillmoorButton;
    Engine::Ref<Quillmoor::ButtonBase> _retryButton;
    Engine::Ref<Engine::RectTransform> _newBest;

    static void DeclareFields(Engine::FieldList<ResultPanel>& f);
};

}  // namespace Vornik
