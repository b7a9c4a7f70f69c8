#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/SingletonBehaviour.h"
#include "engine/core/Ref.h"
#include "services/LeaderboardStore.h"

namespace Vornik {

class LeaderboardPanel;

// The game's leaderboard component: takes a finished game's score for a
// numbered board (each game mode's own, GameModeRules::leaderboardBoard: 0
// TimeAttack, 1 Survival, 2 Choiwari) and shows its own
// ranking screen over the game, where the player may enter the score under a
// name. Scores stay on this machine (LeaderboardStore); nothing is sent.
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

private:
    mutable std::unique_ptr<LeaderboardStore> _store;
    std::filesystem::path _directory;
    Engine::Ref<LeaderboardPanel> _panel;
};

}  // namespace Vornik
