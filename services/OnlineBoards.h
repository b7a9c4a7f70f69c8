#pragma once
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "services/BoardClient.h"
#include "services/SubmissionQueue.h"

namespace Vornik {

// One entry of an online board.
struct OnlineEntry {
    int rank = 0;
    std::string player;
    std::string name;
    double score = 0.0;
    std::int64_t run = 0;  // the id of its recorded run, to watch it (0: none)
};

// The game's side of the online boards (docs/LEADERBOARD_API.md): reads for
// the ranking screen, the player's registration, and the submission queue,
// sent oldest first, one at a time, with backoff while the server is away.
// Driven by Poll once a frame; a frame with nothing to send or receive
// allocates nothing. The trace gets a "leaderboard" event for each request
// and each answer (status, rank), never the token.
class OnlineBoards {
public:
    // Periods as the server names them.
    static constexpr const char* kPeriods[3] = {"all", "week", "day"};
    static constexpr double kFirstBackoffSeconds = 0.5;
    static constexpr double kLongestBackoffSeconds = 30.0;

    // How a submission ended, or that it waits.
    struct Outcome {
        enum class Kind { Accepted, Rejected, Waiting };
        Kind kind = Kind::Waiting;
        std::string key;
        int board = 0;
        std::int64_t score = 0;
        int ranks[3] = {0, 0, 0};  // Accepted: the player's rank on each period
        std::string reason;        // Rejected: the server's reason; Waiting: why it waits
        std::string detail;
    };

    OnlineBoards(std::string baseUrl, const std::filesystem::path& directory);

    void Poll();

    using EntriesDone = std::function<void(bool answered, std::vector<OnlineEntry> entries, std::string next)>;
    using AroundDone = std::function<void(bool answered, std::optional<OnlineEntry> entry,
                                          std::vector<OnlineEntry> above, std::vector<OnlineEntry> below)>;
    using RankDone = std::function<void(bool answered, int rank)>;
    using RunDone = std::function<void(bool answered, std::string bytes)>;

    // A page of `limit` entries from the top, after `after` (a cursor from
    // the last page) when not empty.
    void Top(int board, int period, const std::string& after, int limit, EntriesDone done);
    // The player's entry with `neighbours` entries either side; nothing when
    // the player is not registered yet.
    void Around(int board, int period, int neighbours, AroundDone done);
    // The rank `score` would have now.
    void RankFor(int board, int period, double score, RankDone done);
    // The recorded run `run` as the server stores it.
    void DownloadRun(std::int64_t run, RunDone done);

    // Queues the finished game's run for `board` under `name` and starts
    // sending it; its key. Empty, with the cause logged, when it could not be
    // kept.
    std::string Submit(int board, std::int64_t score, const std::string& name, std::span<const std::uint8_t> run);

    // Called with each answer to a submission and when one must wait.
    std::function<void(const Outcome&)> onOutcome;

    int waiting() const { return _waiting; }
    // Whether the last request got an answer (true until one did not).
    bool reachable() const { return _reachable; }
    std::optional<std::string> playerId() const;
    const std::string& baseUrl() const { return _client.baseUrl(); }
    SubmissionQueue& queue() { return *_queue; }

private:
    using Clock = std::chrono::steady_clock;
    void SendNext();
    void SendSubmission(const SubmissionQueue::Submission& submission, const SubmissionQueue::Credentials& who);
    void Answered(const SubmissionQueue::Submission& submission, const BoardReply& reply);
    void Wait(const SubmissionQueue::Submission& submission, const BoardReply& reply);
    void Finished(const SubmissionQueue::Submission& submission, Outcome outcome);
    void NoteReply(const BoardReply& reply);
    void Get(std::string path, std::function<void(const BoardReply&)> done);

    BoardClient _client;
    std::unique_ptr<SubmissionQueue> _queue;
    int _waiting = 0;
    bool _sending = false;
    bool _reachable = true;
    double _backoff = 0.0;
    Clock::time_point _nextAttempt{};
};

}  // namespace Vornik
