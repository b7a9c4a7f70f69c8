#pragma once
#include <string>
#include <string_view>

#include "core/Main.h"
#include "core/StateBehavior.h"
#include "engine/core/Ref.h"
#include "gameplay/GameMode.h"

namespace Vornik {

class ResultPanel;

// The state after a finished game: awards a title by score, unlocks Survival
// for a score above 349,999, shows the result sheet and serves its buttons
// (back to the title, the leaderboard, sharing on the social network, the
// maker's page in the app store). The play state fills the figures through
// the state change's initializer before OnEnter runs.
class MainStateResult : public Quillmoor::DesignPattern::StateBehavior<Main> {
    ENGINE_COMPONENT(MainStateResult, Quillmoor::DesignPattern::StateBehaviourBase)
public:
    // Scores above this unlock Survival.
    static constexpr int kOpenSurvivalScore = 349999;
    static constexpr float kFadeInDuration = 1.0f;
    static constexpr const char* kResultSe = "Result";
    static constexpr const char* kAppId = "com.Quillmoor.Vornik";
    static constexpr const char* kStoreDetailsPath = "/store/apps/details?id=";
    static constexpr const char* kStoreDeveloperPath = "/store/apps/dev?id=";
    static constexpr const char* kShareIntentPath = "/intent/tweet";

    GameMode gameMode() const { return _gameMode; }
    void SetGameMode(GameMode mode) { _gameMode = mode; }
    int score() const { return _score; }
    void SetScore(int value) { _score = value; }
    int blueKawaraCount() const { return _blueKawaraCount; }
    void SetBlueKawaraCount(int value) { _blueKawaraCount = value; }
    int redKawaraCount() const { return _redKawaraCount; }
    void SetRedKawaraCount(int value) { _redKawaraCount = value; }
    int blackKawaraCount() const { return _blackKawaraCount; }
    void SetBlackKawaraCount(int value) { _blackKawaraCount = value; }
    int yellowKawaraCount() const { return _yellowKawaraCount; }
    void SetYellowKawaraCount(int value) { _yellowKawaraCount = value; }

    void OnEnter() override;
    void OnExit() override;

    void OnClickEnd();
    void OnClickRanking();
    void OnClickTwitter();
    void OnClickQuillmoor();
    // "Play again": the same mode at once, without the master's introduction.
    void OnClickRetry();
    void End();
    void Retry();

    // The trace's "result" event of a finished game (the watch screen's too).
    static void EmitResultTrace(GameMode mode, int score, int blue, int red, int black, int yellow);

    // The title's text key for a score ("Result.Name01" .. "Result.Name11").
    static const char* GradeKey(int score);
    // Leaderboard board of a mode (its GameModeRules row): TimeAttack 0,
    // Survival 1, Choiwari 2. std::invalid_argument for a value that is no mode.
    static int BoardOf(GameMode mode);
    // Share-text format key of a mode. std::invalid_argument for a value that is no mode.
    static const char* TwitterMessageKey(GameMode mode);
    // UTF-8 bytes with a space as '+' and the reserved characters, controls
    // and bytes outside 32..126 as lowercase %xx.
    static std::string UrlEncode(std::string_view text);

    // The share-intent address for the current figures.
    std::string TwitterUrl() const;
    // The app store's list of the maker's apps.
    static std::string QuillmoorUrl();
    // The app's store page.
    static std::string StoreUrl();

    ResultPanel* panel() const { return _panel.get(); }
    const std::string& gradeName() const { return _gradeName; }
    // The score beat the stored best of its mode (and is now the best).
    bool isNewBest() const { return _isNewBest; }

private:
    GameMode _gameMode{};
    int _score = 0;
    int _blueKawaraCount = 0;
    int _redKawaraCount = 0;
    int _blackKawaraCount = 0;
    int _yellowKawaraCount = 0;
    Engine::Ref<ResultPanel> _panel;
    std::string _gradeName;
    bool _isNewBest = false;
};

}  // namespace Vornik
