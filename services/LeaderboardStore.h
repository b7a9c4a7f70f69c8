#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/save/SqliteFile.h"

namespace Vornik {

// One row of a board.
struct LeaderboardEntry {
    std::int64_t id = 0;
    int rank = 0;  // 1 for the best
    std::string name;
    double score = 0.0;
};

// The local leaderboards: scores under player names per numbered board, in one
// SQLite file "leaderboard.db" beside the save data. Each board keeps its best
// 100 scores; higher is better and an earlier entry ranks above a later one
// with the same score. Names and scores only ever reach SQLite as bound
// parameters.
//
// A file that is not a leaderboard database (not SQLite, damaged, another
// schema) is moved aside under a new name, never deleted, logged as an error
// naming both paths, and the boards start empty. The save data file is never
// touched. A file that cannot be written is read, so the boards still show;
// when no file can be used the boards live in memory for the run.
//
// A score the file refuses (a full disk, a read-only file, an I/O error) is
// not lost: it waits in memory, the boards show it in its place, one message
// names the cause, and every later Add or Flush first stores what waits.
class LeaderboardStore {
public:
    static constexpr std::string_view kFileName = "leaderboard.db";
    static constexpr int kMaxEntries = 100;
    // What Add returns when the file refused the score (full disk, read-only).
    static constexpr std::int64_t kNotStored = -1;

    // Opens (creating when needed) the file in `directory`.
    explicit LeaderboardStore(const std::filesystem::path& directory);
    // Tries once more to store the scores still waiting.
    ~LeaderboardStore();
    LeaderboardStore(const LeaderboardStore&) = delete;
    LeaderboardStore& operator=(const LeaderboardStore&) = delete;

    // The save data's directory (which the --save-dir flag moves).
    static std::filesystem::path DefaultDirectory();

    const std::filesystem::path& path() const { return _file.path(); }
    // False when the boards live in memory only.
    bool persistent() const { return _file.persistent(); }
    // True while the file can only be read: the boards show, scores are not kept.
    bool readOnly() const { return _file.readOnly(); }

    // Stores a score and trims the board to its best 100. The new row's id,
    // 0 when the score did not make the board, kNotStored when the file could
    // not take it (the score then waits, see above).
    std::int64_t Add(int board, std::string_view name, double score);

    // Stores the scores waiting for the file; true when none waits any more.
    bool Flush();

    // The board's rows, best first, at most `limit`.
    std::vector<LeaderboardEntry> Top(int board, int limit = kMaxEntries) const;

    // The rank a new score would take (1-based; kMaxEntries + 1 and above
    // mean it would not make the board).
    int RankFor(int board, double score) const;

private:
    struct Waiting {
        int board;
        std::string name;
        double score;
    };
    // Inserts one row and trims its board; the row's id, 0 when it was trimmed.
    std::int64_t Insert(int board, std::string_view name, double score);

    Engine::SqliteFile _file;
    // Scores the file refused, oldest first; shown after the stored rows of
    // the same score (they are newer) and with ids below kNotStored.
    std::vector<Waiting> _waiting;
    bool _failing = false;  // the last write failed and was reported
};

}  // namespace Vornik
