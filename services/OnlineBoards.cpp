/*
 * Reads boards, ranks and runs from an online server and delivers finished scores to it through a
 * stored queue. Reads hand their parsed answer to a callback. Submissions are started by Poll, one
 * at a time, when _sending is clear and _nextAttempt has come: SendNext takes the oldest,
 * registers a player first if no credentials are kept, and posts the run. Each attempt ends in
 * Finished, which takes the score off the queue, or in Wait, which leaves it there and sets a
 * later time. Replies to reads also update _reachable, which can bring that time forward.
 */
#include "services/OnlineBoards.h"

#include <random>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <random>

#include "engine/core/Log.h"
#include "engine/core/Base64.h"
#include "engine/core/Trace.h"
#include "engine/input/RunRecording.h"

namespace Vornik {

namespace {

using Json = nlohmann::json;

std::string Base64(std::span<const std::uint8_t> bytes) { return Engine::Base64::Encode(bytes); }

std::optional<std::string> FromBase64(const std::string& text) { return Engine::Base64::Decode(text); }

// Spreads retries of many players over time; not a secret.
double Jitter() {
    // Seeded once per process; the result runs from 0.0 to 0.999 in steps of a thousandth.
    static std::minstd_rand generator{std::random_device{}()};
    return static_cast<double>(generator() % 1000) / 1000.0;
}

Json Parse(const BoardReply& reply) {
    // Only a JSON object is an answer; anything else reads as an empty one.
    Json doc = Json::parse(reply.body, nullptr, false);
    // Callers can look up members without a test of their own: an empty body or an HTML error page
    // simply has none.
    return doc.is_object() ? doc : Json::object();
}

// Members read without trusting the server's types: a wrong one reads as none.
std::string Text(const Json& doc, const char* key) {
    auto it = doc.find(key);
    return it != doc.end() && it->is_string() ? it->get<std::string>() : std::string();
}
std::int64_t Whole(const Json& doc, const char* key) {
    auto it = doc.find(key);
    // A fraction such as 3.5 or a number in quotes is a wrong type here and gives 0.
    return it != doc.end() && it->is_number_integer() ? it->get<std::int64_t>() : 0;
}
// Clamped while still 64 bits wide, so the cast to int cannot overflow: -4 gives 0 and 5000000000
// gives 1073741824.
int Rank(const Json& doc) { return static_cast<int>(std::clamp<std::int64_t>(Whole(doc, "rank"), 0, 1 << 30)); }

// Only a value that is not an object is refused; missing members leave zeros and empty text in the
// entry.
std::optional<OnlineEntry> ReadEntry(const Json& doc) {
    if (!doc.is_object()) return std::nullopt;
    OnlineEntry entry;
    entry.rank = Rank(doc);
    entry.player = Text(doc, "player");
    entry.name = Text(doc, "name");
    auto score = doc.find("score");
    entry.score = score != doc.end() && score->is_number() ? score->get<double>() : 0.0;
    entry.run = Whole(doc, "run");
    return entry;
}

// An item that is not an object is left out without dropping the rest of the list.
std::vector<OnlineEntry> ReadEntries(const Json& list) {
    std::vector<OnlineEntry> entries;
    if (!list.is_array()) return entries;
    for (const Json& item : list)
        if (auto entry = ReadEntry(item)) entries.push_back(std::move(*entry));
    return entries;
}

// An index outside the three periods moves to the nearest one, so 7 reads kPeriods[2].
std::string PeriodQuery(int period) {
    return std::string("period=") + OnlineBoards::kPeriods[std::clamp(period, 0, 2)];
}

// An error body's words: its reason for a refused run, else its error.
std::string ReasonOf(const Json& doc) {
    std::string reason = Text(doc, "reason");
    return reason.empty() ? Text(doc, "error") : reason;
}

// A negative board stands for a request that belongs to no board, and the member is then left out.
void TraceRequest(const char* what, int board) {
    if (!Engine::Trace::enabled()) return;
    Json members = {{"request", what}};
    if (board >= 0) members["board"] = board;
    Engine::Trace::Emit("leaderboard", members);
}

void TraceAnswer(const char* what, const BoardReply& reply, const Json& extra = Json::object()) {
    if (!Engine::Trace::enabled()) return;
    Json members = {{"answer", what}, {"status", reply.status}};
    if (!reply.answered()) members["error"] = reply.error;
    members.update(extra);
    Engine::Trace::Emit("leaderboard", members);
}

}  // namespace

// The count is cached so that Poll can tell whether anything waits without reading the queue.
// Taking it here includes what earlier runs left behind.
OnlineBoards::OnlineBoards(std::string baseUrl, const std::filesystem::path& directory)
    : _client(std::move(baseUrl)), _queue(std::make_unique<SubmissionQueue>(directory)) {
    try {
        _waiting = _queue->waiting();
    } catch (const std::exception& e) {
        Engine::Log::Error("Online board queue cannot be read: {}", e.what());
    }
}

// A queue that cannot be read looks the same to callers as a player who has not registered yet.
std::optional<std::string> OnlineBoards::playerId() const {
    try {
        if (auto who = _queue->credentials()) return who->player;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

// Has to be called regularly, since submissions start nowhere else. The client is polled first, so
// a reply handled there can clear _sending and let the next submission start in the same call.
void OnlineBoards::Poll() {
    _client.Poll();
    if (_waiting == 0 || _sending) return;
    if (Clock::now() < _nextAttempt) return;
    SendNext();
}

// An answer below 500 shows that the server is up, even when it refuses the request. Only the
// change from unreachable to reachable resets the delay; otherwise a read that succeeds would
// cancel a wait the server asked for. Submission callbacks call this before Wait or Finished,
// which then set _nextAttempt themselves.
void OnlineBoards::NoteReply(const BoardReply& reply) {
    bool back = reply.answered() && reply.status < 500;
    if (back && !_reachable) {
        // The network is back: what waits goes now.
        _backoff = 0.0;
        _nextAttempt = Clock::now();
    }
    _reachable = back;
}

// The shared route for reads: they carry no body and no token, and NoteReply runs before the
// caller's callback.
void OnlineBoards::Get(std::string path, std::function<void(const BoardReply&)> done) {
    _client.Send("GET", path, {}, {}, BoardClient::kReadTimeoutMs,
                 [this, done = std::move(done)](const BoardReply& reply) {
                     NoteReply(reply);
                     done(reply);
                 });
}

void OnlineBoards::Top(int board, int period, const std::string& after, int limit, EntriesDone done) {
    TraceRequest("top", board);
    std::string path = "/v1/boards/" + std::to_string(board) + "/top?" + PeriodQuery(period) +
                       "&limit=" + std::to_string(std::clamp(limit, 1, 100));
    if (!after.empty()) {
        // Cursors are the server's own text; only safe characters pass.
        std::string clean;
        // A cursor "12:ab&x=1" is sent as "12:abx1", so its text cannot add a parameter to the
        // query.
        for (char c : after)
            if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.' || c == ':') clean += c;
        path += "&after=" + clean;
    }
    Get(std::move(path), [done = std::move(done)](const BoardReply& reply) {
        Json doc = Parse(reply);
        std::vector<OnlineEntry> entries = ReadEntries(doc.value("entries", Json::array()));
        std::string next = Text(doc, "next");
        if (Engine::Trace::enabled()) {
            Json listed = Json::array();
            for (const OnlineEntry& e : entries) listed.push_back({{"rank", e.rank}, {"name", e.name}, {"score", e.score}});
            TraceAnswer("top", reply, {{"entries", listed}});
        }
        done(reply.status == 200, std::move(entries), std::move(next));
    });
}

void OnlineBoards::Around(int board, int period, int neighbours, AroundDone done) {
    auto who = playerId();
    // Not being registered yet is a normal state, reported as success without an entry. The
    // callback then runs before Around returns.
    if (!who) {
        done(true, std::nullopt, {}, {});
        return;
    }
    TraceRequest("player", board);
    std::string path = "/v1/boards/" + std::to_string(board) + "/players/" + *who + "?" + PeriodQuery(period) +
                       "&neighbours=" + std::to_string(std::clamp(neighbours, 0, 50));
    Get(std::move(path), [done = std::move(done)](const BoardReply& reply) {
        Json doc = Parse(reply);
        // A missing or null entry becomes nullopt, and missing neighbour lists become empty ones.
        std::optional<OnlineEntry> entry = ReadEntry(doc.value("entry", Json()));
        Json extra = Json::object();
        if (entry) extra["rank"] = entry->rank;
        TraceAnswer("player", reply, extra);
        done(reply.status == 200, std::move(entry), ReadEntries(doc.value("above", Json::array())),
             ReadEntries(doc.value("below", Json::array())));
    });
}

void OnlineBoards::RankFor(int board, int period, double score, RankDone done) {
    TraceRequest("rank", board);
    // A negative score is asked about as 0, and halves round up: 1234.5 is sent as 1235.
    std::string path = "/v1/boards/" + std::to_string(board) + "/rank?score=" +
                       std::to_string(std::llround(std::max(0.0, score))) + "&" + PeriodQuery(period);
    Get(std::move(path), [done = std::move(done)](const BoardReply& reply) {
        Json doc = Parse(reply);
        int rank = Rank(doc);
        TraceAnswer("rank", reply, {{"rank", rank}});
        done(reply.status == 200, rank);
    });
}

void OnlineBoards::DownloadRun(std::int64_t run, RunDone done) {
    TraceRequest("run", -1);
    // ReadEntry leaves run at 0 when the server names none, so such an entry fails here without a
    // request, before DownloadRun returns.
    if (run <= 0) {
        done(false, {});
        return;
    }
    Get("/v1/runs/" + std::to_string(run), [done = std::move(done)](const BoardReply& reply) {
        Json doc = Parse(reply);
        std::optional<std::string> bytes;
        // Success needs a 200, a non-empty text and a text that decodes; otherwise the callback
        // gets false and an empty string.
        if (reply.status == 200 && !Text(doc, "data").empty()) bytes = FromBase64(Text(doc, "data"));
        TraceAnswer("run", reply, {{"bytes", bytes ? bytes->size() : 0}});
        done(bytes.has_value(), bytes ? std::move(*bytes) : std::string());
    });
}

// Only queues the score; the request goes out from a later Poll. The returned key identifies the
// outcomes reported for this score, and it is empty when nothing was queued.
std::string OnlineBoards::Submit(int board, std::int64_t score, const std::string& name,
                                 std::span<const std::uint8_t> run) {
    auto version = Engine::RunRecording::VersionOf(run);
    if (!version) {
        Engine::Log::Warning("The online board gets no score without a recorded run");
        return {};
    }
    std::string key;
    try {
        key = _queue->Enqueue(board, score, name, Base64(run), *version);
    } catch (const std::exception& e) {
        Engine::Log::Error("The score cannot be queued for the online board: {}", e.what());
        return {};
    }
    // Raised only after Enqueue has succeeded, which keeps the count in step with the queue.
    ++_waiting;
    // A new score is worth a try at once, whatever the backoff said.
    _nextAttempt = Clock::now();
    _backoff = 0.0;
    return key;
}

void OnlineBoards::SendNext() {
    std::optional<SubmissionQueue::Submission> next;
    std::optional<SubmissionQueue::Credentials> who;
    try {
        next = _queue->Oldest();
        who = _queue->credentials();
    } catch (const std::exception& e) {
        Engine::Log::Error("Online board queue cannot be read: {}", e.what());
        // _sending is still false here, so this delay alone keeps Poll from reading the failing
        // queue on every call.
        _nextAttempt = Clock::now() + std::chrono::seconds(30);
        return;
    }
    if (!next) {
        // Corrects a count that no longer matches the queue, so Poll stops asking.
        _waiting = 0;
        return;
    }
    // Stays set through a registration and the submission that follows it, until Finished or Wait
    // clears it. This is what keeps a second Poll from sending the same score again.
    _sending = true;
    if (who) {
        SendSubmission(*next, *who);
        return;
    }
    // The first submission registers the player.
    TraceRequest("register", -1);
    // The callback holds its own copy of the submission, because next is gone by the time the
    // reply arrives.
    _client.Send("POST", "/v1/players", Json{{"name", next->name}}.dump(), {}, BoardClient::kReadTimeoutMs,
                 [this, submission = *next](const BoardReply& reply) {
                     NoteReply(reply);
                     Json doc = Parse(reply);
                     TraceAnswer("register", reply);
                     // The player goes into later paths and bodies and the token goes with them,
                     // so a 201 that lacks either is treated as a failed attempt and ends in Wait.
                     if (reply.status == 201 && !Text(doc, "player").empty() && !Text(doc, "token").empty()) {
                         std::string name = Text(doc, "name");
                         SubmissionQueue::Credentials registered{Text(doc, "player"), Text(doc, "token"),
                                                                 name.empty() ? submission.name : name};
                         try {
                             _queue->SetCredentials(registered);
                         } catch (const std::exception& e) {
                             Engine::Log::Error("The online board's player cannot be kept: {}", e.what());
                         }
                         // Continues with the credentials held here instead of reading them back,
                         // so a failed write does not hold up this score.
                         SendSubmission(submission, registered);
                     } else if (reply.status == 400) {
                         // A 400 ends the submission, since the same name would be sent again on a
                         // retry.
                         Finished(submission, {OnlineBoards::Outcome::Kind::Rejected, submission.key, submission.board,
                                               submission.score, {0, 0, 0}, ReasonOf(doc), Text(doc, "detail")});
                     } else {
                         Wait(submission, reply);
                     }
                 });
}

void OnlineBoards::SendSubmission(const SubmissionQueue::Submission& submission,
                                  const SubmissionQueue::Credentials& who) {
    TraceRequest("submit", submission.board);
    Json body = {{"player", who.player}, {"score", submission.score}, {"version", submission.version},
                 {"run", submission.run}, {"key", submission.key}};
    _client.Send("POST", "/v1/boards/" + std::to_string(submission.board) + "/submissions", body.dump(), who.token,
                 BoardClient::kSubmitTimeoutMs, [this, submission](const BoardReply& reply) {
                     NoteReply(reply);
                     Answered(submission, reply);
                 });
    // With A registered and B typed, the new name goes out as a request of its own. Only a 200
    // records B, so after a failure the next submission under B tries again. The answer touches
    // neither _sending nor the outcome of the score.
    if (who.name != submission.name) {
        // The player typed another name: the boards show the new one.
        _client.Send("PUT", "/v1/players/" + who.player + "/name", Json{{"name", submission.name}}.dump(), who.token,
                     BoardClient::kReadTimeoutMs, [this, name = submission.name](const BoardReply& reply) {
                         TraceAnswer("rename", reply);
                         if (reply.status == 200) try {
                                 _queue->SetRegisteredName(name);
                             } catch (const std::exception&) {
                             }
                     });
    }
}

void OnlineBoards::Answered(const SubmissionQueue::Submission& submission, const BoardReply& reply) {
    Json doc = Parse(reply);
    // Starts as a refusal with zero ranks; the accepted branch changes the kind and fills in the
    // ranks it finds.
    Outcome outcome{Outcome::Kind::Rejected, submission.key, submission.board, submission.score, {0, 0, 0}, {}, {}};
    auto flag = [&](const char* key) {
        auto it = doc.find(key);
        return it != doc.end() && it->is_boolean() && it->get<bool>();
    };
    // Both the status and a true flag are needed. A 200 without the flag matches no case below and
    // ends in Wait.
    if (reply.status == 200 && flag("accepted")) {
        outcome.kind = Outcome::Kind::Accepted;
        auto ranks = doc.find("ranks");
        if (ranks != doc.end() && ranks->is_object())
            for (int p = 0; p < 3; ++p) {
                // A period that the server leaves out keeps rank 0.
                auto period = ranks->find(kPeriods[p]);
                if (period != ranks->end() && period->is_object()) outcome.ranks[p] = Rank(*period);
            }
        TraceAnswer("submit", reply, {{"rank", outcome.ranks[0]}, {"replayed", flag("replayed")}});
        Finished(submission, std::move(outcome));
        return;
    }
    if (reply.status == 401) {
        // The server no longer knows this player (its boards were reset):
        // register again and send the same submission.
        TraceAnswer("submit", reply);
        try {
            _queue->ClearCredentials();
        } catch (const std::exception&) {
        }
        // The submission stays queued, and with the credentials gone the next SendNext takes the
        // registration branch.
        Wait(submission, reply);
        return;
    }
    if (reply.status == 400 || reply.status == 404 || reply.status == 413 || reply.status == 422) {
        // Answered for good: sending it again would be answered the same.
        outcome.reason = ReasonOf(doc);
        outcome.detail = Text(doc, "detail");
        TraceAnswer("submit", reply, {{"reason", outcome.reason}});
        Finished(submission, std::move(outcome));
        return;
    }
    TraceAnswer("submit", reply);
    // Reached when there was no answer and for statuses such as 429 or 503, which may pass, so the
    // score is kept.
    Wait(submission, reply);
}

void OnlineBoards::Wait(const SubmissionQueue::Submission& submission, const BoardReply& reply) {
    _sending = false;
    // Consecutive failures wait f, 2f, 4f and so on from kFirstBackoffSeconds up to
    // kLongestBackoffSeconds. A value of 0 marks a fresh start.
    _backoff = _backoff == 0.0 ? kFirstBackoffSeconds : std::min(_backoff * 2.0, kLongestBackoffSeconds);
    // The server's own delay is a lower limit: a backoff of 10 with a retryAfter of 40 gives 40
    // seconds, which a jitter of 0.5 stretches to 45.
    double seconds = std::max(_backoff, static_cast<double>(reply.retryAfter));
    // A little jitter, so that many games coming back at once do not arrive together.
    seconds *= 1.0 + 0.25 * (Jitter());
    _nextAttempt = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    Outcome outcome{Outcome::Kind::Waiting, submission.key, submission.board, submission.score, {0, 0, 0}, {}, {}};
    outcome.reason = reply.answered() ? "status " + std::to_string(reply.status) : reply.error;
    if (onOutcome) onOutcome(outcome);
}

void OnlineBoards::Finished(const SubmissionQueue::Submission& submission, Outcome outcome) {
    _sending = false;
    // Said even when no screen is open to say it (a score sent at start-up).
    if (outcome.kind == Outcome::Kind::Rejected)
        Engine::Log::Warning("The online board refused a score of {} on board {}: {}{}{}", submission.score,
                             submission.board, outcome.reason, outcome.detail.empty() ? "" : " - ", outcome.detail);
    _backoff = 0.0;
    try {
        // Removal comes before the count, so if it throws, the count still includes the entry and
        // Poll will come back to it.
        _queue->Remove(submission.key);
        _waiting = std::max(0, _waiting - 1);
    } catch (const std::exception& e) {
        // Sent again later under the same key, the server answers the same.
        Engine::Log::Error("An answered score stays in the online board queue: {}", e.what());
        _nextAttempt = Clock::now() + std::chrono::seconds(5);
    }
    // Keeps the five seconds set after a failed removal; in other cases the next score may go at
    // once.
    _nextAttempt = std::max(_nextAttempt, Clock::now());
    // Called last, when the queue, the count and _sending are settled, so a handler that calls
    // Submit meets a consistent state.
    if (onOutcome) onOutcome(outcome);
}

}  // namespace Vornik
