#pragma once
// The listing of every board and period held in memory, for a store whose
// database only this process writes (the embedded SQLite file): reads
// answer from here without a statement, with ranks from an order-statistic
// tree (a rank is a walk from the root, never a count of rows). The store
// feeds it every change it has committed, before that write is answered;
// a board's period is loaded from the database at its first read.
//
// A change raises a player's entry only when it is strictly better than the
// one held, the same rule the store applies, and the store only passes on
// the entries it did raise: so changes applied in any order end in the
// state the database holds.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "board/Store.h"

namespace Vornik::Board {

class Standings {
public:
    // One row of a board's period, as the database lists it.
    struct Row {
        std::string player;
        std::int64_t score = 0;
        std::int64_t at = 0;
        std::int64_t run = 0;
    };
    // Reads every player (id and name), and every row of one board's period.
    using PlayerLoader = std::function<void(const std::function<void(const std::string&, const std::string&)>&)>;
    using RowLoader = std::function<std::vector<Row>(int board, const std::string& period)>;

    Standings(PlayerLoader players, RowLoader rows);
    ~Standings();
    Standings(const Standings&) = delete;
    Standings& operator=(const Standings&) = delete;

    // Committed changes.
    void PlayerAdded(const std::string& id, const std::string& name);
    void PlayerRenamed(const std::string& id, const std::string& name);
    void EntryRaised(int board, const std::string& period, const std::string& player, std::int64_t score,
                     std::int64_t at, std::int64_t run);

    std::vector<Entry> Top(int board, const std::string& period, int limit, const std::optional<Cursor>& after);
    Neighbourhood Around(int board, const std::string& period, const std::string& player, int k);
    std::int64_t RankOf(int board, const std::string& period, std::int64_t score);

private:
    struct Player;
    class Table;

    void EnsurePlayers();
    const Player* FindPlayer(const std::string& id);
    // The table of a board's period, loaded; throws StoreError when it cannot be read.
    std::shared_ptr<Table> TableOf(int board, const std::string& period);
    std::vector<Entry> Named(std::vector<Entry> entries, const std::vector<const Player*>& who);

    PlayerLoader _loadPlayers;
    RowLoader _loadRows;
    struct Players;
    std::unique_ptr<Players> _players;
    struct Tables;
    std::unique_ptr<Tables> _tables;
};

}  // namespace Vornik::Board
