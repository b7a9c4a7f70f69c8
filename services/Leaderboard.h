#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/SingletonBehaviour.h"
#include "engine/core/Ref.h"
#include "services/LeaderboardStore.h"
#include "services/OnlineBoards.h"

namespace Vornik {

class LeaderboardPanel;

// The game's leaderboard component: takes a finished game's score for a
// numbered board (each game mode's own, GameModeRules::leaderboardBoard: 0
// TimeAttack, 1 Survival, 2 Choiwari) and shows its own
// ranking screen over the game, where the player may enter the score under a
// name. Every score is kept on this machine (LeaderboardStore, the offline
// copy); when an online board is set (LinkSettings::boardUrl) the finished
// game's recorded run goes to it too, through a durable queue (OnlineBoards),
// and the screen shows the online boards. The component lives for the whole
// run from start-up, so what waits in the queue is sent at the next start.
class Leaderboard : public Quillmoor::SingletonBehaviour<Leaderboard> {
    ENGINE_COMPONENT(Leaderboard, Quillmoor::BehaviourBase)
public:
    // Save-data key of the name entered last.
    static constexpr const char* kNameKey = "LeaderboardName";

    // The instance, made (and kept across scene loads) when there is none.
    static Leaderboard* GetOrCreate();

    // Shows board `board` with `score` waiting to be entered.
    // std::invalid_argument for a board that no game mode uses.
    void SendScoreAndShow(double score, int board);

    // Stores the pending score under `name`; the stored row's id, 0 when it
    // did not make the board, LeaderboardStore::kNotStored when it could not
    // be kept (the file refused it, or the boards live in memory). The name
    // is remembered for next time.
    std::int64_t Submit(int board, const std::string& name, double score);

    // The board's rows, best first.
    std::vector<LeaderboardEntry> Entries(int board) const;

    // The name entered last, or empty.
    std::string RememberedName() const;

    // The store, opened on first use in the save data's directory.
    LeaderboardStore& store() const;
    // Uses another directory from now on (tests, tools).
    void SetDirectory(std::filesystem::path directory);

    LeaderboardPanel* panel() const { return _panel.get(); }

    // The online boards, made on first use; null when no server is set or
    // the program is the simulation-only one (a verifier never goes online).
    OnlineBoards* online();
    // Uses `url` for the online boards from now on (empty: none).
    void SetBoardUrl(std::string url);

protected:
    void Update() override;

private:
    void ShowPeriod(int period);
    void ShowOnlinePage(int period, int page);
    void WatchRun(const OnlineEntry& entry);
    void OnOutcome(const OnlineBoards::Outcome& outcome);

    mutable std::unique_ptr<LeaderboardStore> _store;
    std::filesystem::path _directory;
    Engine::Ref<LeaderboardPanel> _panel;
    std::unique_ptr<OnlineBoards> _online;
    bool _onlineTried = false;
    std::optional<std::string> _boardUrl;  // set by SetBoardUrl, else the link settings
    // The finished game's run, taken when its screen opened.
    std::vector<std::uint8_t> _run;
    std::vector<std::uint8_t> _lastSentRun;
    // The key of the submission this screen sent, so its answer is shown.
    std::string _submittedKey;
    // Cursors of the online pages shown so far (page i starts after cursor i).
    std::vector<std::string> _cursors;
    int _requestSerial = 0;  // answers to an older screen or tab are dropped
};

}  // namespace Vornik
