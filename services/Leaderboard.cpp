/*
 * Runs the ranking screen of a finished game and joins the scores stored on this device with the
 * online boards. SendScoreAndShow opens the panel with the local entries and connects its
 * callbacks; a submitted name goes into the local store first and then, with the game's recorded
 * run, to the online board. Online answers can arrive after the screen has changed, so their
 * handlers look the panel up again, and those that fill the online lists also compare a serial
 * number. The store and the online client are built at first use.
 */
#include "services/Leaderboard.h"

#include <cmath>
#include <stdexcept>

#include "core/GlobalDataManager.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/input/RunRecorder.h"
#include "engine/input/RunRecording.h"
#include "engine/platform/WindowBackend.h"
#include "engine/text/Unicode.h"
#include "gameplay/GameModeRules.h"
#include "screens/LeaderboardPanel.h"
#include "screens/MainStateWatch.h"
#include "services/LinkSettings.h"
#include "ui/UIManager.h"

namespace Vornik {

namespace {

// Letters and digits of any script only, at most the panel's length in
// characters: the same rule as the name entry, so a name from an older save
// or a tool cannot smuggle in more.
std::string CleanName(const std::string& name) {
    std::string clean;
    int length = 0;
    // Decode moves i past the character it read, so the loop has no step of its own. Only kept
    // characters count towards the limit: "Al-ex 7" gives "Alex7".
    for (std::size_t i = 0; i < name.size() && length < LeaderboardPanel::kMaxNameLength;) {
        const char32_t c = Engine::Unicode::Decode(name, i);
        if (!Engine::Unicode::IsLetterOrDigit(c)) continue;
        Engine::Unicode::Append(clean, c);
        ++length;
    }
    return clean;
}

// The boards are the game modes' (GameModeRules::leaderboardBoard).
void CheckBoard(int board) {
    if (!GameModeRules::OfBoard(board)) throw std::invalid_argument("no leaderboard " + std::to_string(board));
}

// The board of a recorded run's mode (the recording numbers modes as the game does).
int BoardOfRecordedMode(int mode) {
    for (const GameModeRules& rules : GameModeRules::All())
        if (static_cast<int>(rules.mode) == mode) return rules.leaderboardBoard;
    return -1;
}

// The finished game's run when it is the game of this score and board: the
// recorder keeps the last finished run, which may be an older game's.
std::vector<std::uint8_t> RunOfThisGame(double score, int board) {
    // An empty result means there is no usable run, and onSubmit then leaves the score on this
    // device only.
    if (!Engine::RunRecorder::installed()) return {};
    const std::vector<std::uint8_t>& last = Engine::RunRecorder::lastRun();
    if (last.empty()) return {};
    try {
        Engine::RunRecording run = Engine::RunRecording::Decode(last);
        // The game's score is a double and is rounded before the comparison, so 1234.6 matches a
        // recorded 1235.
        if (run.hasResult && run.score == std::llround(score) && BoardOfRecordedMode(run.mode) == board) return last;
    } catch (const std::exception& e) {
        Engine::Log::Warning("The recorded run cannot be read back ({}); the score stays on this device", e.what());
    }
    return {};
}

// Entries asked for on each side of the player's own.
constexpr int kNeighbours = 1;

}  // namespace

Leaderboard* Leaderboard::GetOrCreate() {
    if (Leaderboard* existing = instance()) return existing;
    CreateObject(nullptr);
    return instance();
}

LeaderboardStore& Leaderboard::store() const {
    if (!_store)
        _store = std::make_unique<LeaderboardStore>(_directory.empty() ? LeaderboardStore::DefaultDirectory()
                                                                       : _directory);
    return *_store;
}

void Leaderboard::SetDirectory(std::filesystem::path directory) {
    _directory = std::move(directory);
    // The store and the online client both take the directory when they are built, so both are
    // dropped and the next use builds them with the new one.
    _store.reset();
    _online.reset();
    _onlineTried = false;
}

void Leaderboard::SetBoardUrl(std::string url) {
    // An empty address counts as set: online() then returns null and does not fall back to the
    // link settings.
    _boardUrl = std::move(url);
    _online.reset();
    _onlineTried = false;
}

OnlineBoards* Leaderboard::online() {
    if (_onlineTried) return _online.get();
    // Set before the attempt, so that a missing address or a failed construction is not tried
    // again each frame; SetDirectory and SetBoardUrl clear it.
    _onlineTried = true;
    // The simulation-only program (a verifier) plays games back; it never sends them.
    if (!Engine::DeviceLayerLinked()) return nullptr;
    std::string url = _boardUrl ? *_boardUrl : Quillmoor::LinkSettings::Current().boardUrl();
    if (url.empty()) return nullptr;
    try {
        _online = std::make_unique<OnlineBoards>(
            std::move(url), _directory.empty() ? LeaderboardStore::DefaultDirectory() : _directory);
        _online->onOutcome = [this](const OnlineBoards::Outcome& outcome) { OnOutcome(outcome); };
    } catch (const std::exception& e) {
        Engine::Log::Error("The online board is off for this run: {}", e.what());
        _online.reset();
    }
    return _online.get();
}

void Leaderboard::Update() {
    // Builds the client without waiting for a ranking screen to open.
    if (!_onlineTried) online();
    if (_online) _online->Poll();
}

void Leaderboard::OnOutcome(const OnlineBoards::Outcome& outcome) {
    LeaderboardPanel* panel = _panel.get();
    // The key is cleared when a new screen opens, so the outcome of an earlier screen's submission
    // does not show on it.
    if (!panel || outcome.key != _submittedKey) return;
    panel->ShowOutcome(outcome);
    // Accepted: the boards now hold it, so they are read again.
    if (outcome.kind == OnlineBoards::Outcome::Kind::Accepted) ShowPeriod(panel->period());
}

void Leaderboard::ShowPeriod(int period) {
    LeaderboardPanel* panel = _panel.get();
    OnlineBoards* boards = _online.get();
    if (!panel || !boards) return;
    // Each answer carries the serial it was asked under. If the player picks another period while
    // serial 4 is pending, _requestSerial becomes 5 and the late answers for 4 are dropped; a page
    // turn does the same.
    const int serial = ++_requestSerial;
    const int board = panel->board();
    // _cursors[n] is where page n starts, and the first page has the empty cursor. After an answer
    // whose next is "c1" the list is {"", "c1"}, which lets ShowOnlinePage ask for page 1.
    _cursors.assign(1, std::string());
    panel->ShowOnlineLoading(period);
    boards->Top(board, period, {}, LeaderboardPanel::kRowsPerPage,
                [this, serial, period](bool answered, std::vector<OnlineEntry> entries, std::string next) {
                    LeaderboardPanel* shown = _panel.get();
                    if (!shown || serial != _requestSerial) return;
                    if (!answered) {
                        shown->ShowUnreachable();
                        return;
                    }
                    _cursors.push_back(next);
                    shown->ShowOnlineTop(period, 0, std::move(entries), !next.empty());
                });
    boards->Around(board, period, kNeighbours,
                   [this, serial, period](bool answered, std::optional<OnlineEntry> entry,
                                          std::vector<OnlineEntry> above, std::vector<OnlineEntry> below) {
                       LeaderboardPanel* shown = _panel.get();
                       // A failure stays silent here, since the Top request above has its own
                       // message for an unreachable board.
                       if (!shown || serial != _requestSerial || !answered) return;
                       std::vector<OnlineEntry> rows = std::move(above);
                       int mine = -1;
                       if (entry) {
                           // The player's row follows the ones above it: with one row above, mine
                           // is 1; without an entry it stays -1.
                           mine = static_cast<int>(rows.size());
                           rows.push_back(std::move(*entry));
                       }
                       for (auto& row : below) rows.push_back(std::move(row));
                       shown->ShowMine(period, std::move(rows), mine);
                   });
    // Until the score is submitted, the panel shows the rank it would take.
    if (!panel->submitted())
        boards->RankFor(board, period, panel->score(), [this, serial, period](bool answered, int rank) {
            LeaderboardPanel* shown = _panel.get();
            if (shown && serial == _requestSerial && answered) shown->ShowPendingRank(period, rank);
        });
}

void Leaderboard::ShowOnlinePage(int period, int page) {
    LeaderboardPanel* panel = _panel.get();
    OnlineBoards* boards = _online.get();
    if (!panel || !boards || page < 0 || page >= static_cast<int>(_cursors.size())) return;
    const int serial = ++_requestSerial;
    boards->Top(panel->board(), period, _cursors[page], LeaderboardPanel::kRowsPerPage,
                [this, serial, period, page](bool answered, std::vector<OnlineEntry> entries, std::string next) {
                    LeaderboardPanel* shown = _panel.get();
                    if (!shown || serial != _requestSerial) return;
                    if (!answered) {
                        shown->ShowUnreachable();
                        return;
                    }
                    // Only the furthest page adds a cursor. On page 1 with two cursors a third is
                    // added; back on page 0 with three, nothing is, so positions keep matching
                    // page numbers.
                    if (static_cast<int>(_cursors.size()) == page + 1) _cursors.push_back(next);
                    shown->ShowOnlineTop(period, page, std::move(entries), !next.empty());
                });
}

void Leaderboard::WatchRun(const OnlineEntry& entry) {
    OnlineBoards* boards = _online.get();
    if (!boards) return;
    // Name and score are copied into the handler, because the entry is the caller's and may be
    // gone when the download ends.
    boards->DownloadRun(entry.run, [this, name = entry.name, score = entry.score](bool answered, std::string bytes) {
        LeaderboardPanel* shown = _panel.get();
        if (!answered) {
            if (shown) shown->ShowRunUnavailable();
            return;
        }
        // The ranking screen steps aside while the run plays, and comes back.
        if (shown) shown->gameObject()->SetActive(false);
        MainStateWatch::Open(std::move(bytes), name, score, [this] {
            // The panel is looked up again at closing time, as it may have been destroyed or
            // replaced in the meantime.
            if (LeaderboardPanel* back = _panel.get()) back->gameObject()->SetActive(true);
        });
    });
}

std::vector<LeaderboardEntry> Leaderboard::Entries(int board) const {
    CheckBoard(board);
    return store().Top(board);
}

std::string Leaderboard::RememberedName() const {
    auto* data = Quillmoor::GlobalDataManager::instance();
    if (!data || !data->HasKey(kNameKey)) return {};
    try {
        return CleanName(data->GetString(kNameKey));
    } catch (const std::exception& e) {
        // Another type under the key: forget it rather than fail the screen.
        Engine::Log::Warning("Stored leaderboard name is not usable: {}", e.what());
        return {};
    }
}

// Returns 0 when no letter or digit is left of the name, in which case nothing is stored or
// remembered. Otherwise the entry is added, and the result is its id, or kNotStored when the store
// is not persistent.
std::int64_t Leaderboard::Submit(int board, const std::string& name, double score) {
    CheckBoard(board);
    std::string clean = CleanName(name);
    if (clean.empty()) {
        Engine::Log::Warning("Leaderboard score not stored: the name has no letters or digits");
        return 0;
    }
    if (auto* data = Quillmoor::GlobalDataManager::instance()) {
        data->SetString(kNameKey, clean);
        data->Save();
    }
    std::int64_t id = store().Add(board, clean, score);
    return store().persistent() ? id : LeaderboardStore::kNotStored;
}

void Leaderboard::SendScoreAndShow(double score, int board) {
    CheckBoard(board);
    if (Engine::Trace::enabled()) Engine::Trace::Emit("leaderboard", {{"board", board}, {"score", score}});

    auto* ui = Quillmoor::UIManager::instance();
    if (!ui) {
        Engine::Log::Error("Leaderboard cannot be shown: there is no interface");
        return;
    }
    // One ranking screen at a time.
    if (LeaderboardPanel* open = _panel.get()) ui->DestroyPanel(open);
    LeaderboardPanel* panel = ui->CreatePanel<LeaderboardPanel>(Quillmoor::CanvasType::Dialog);
    _panel = panel;
    if (!panel) return;
    panel->Setup(board, score, Entries(board), RememberedName());
    _run = RunOfThisGame(score, board);
    _submittedKey.clear();
    panel->onSubmit = [this, board, score](const std::string& name) {
        // The score is stored and shown locally first, so the online part below may stop at any of
        // its checks without affecting that.
        std::int64_t id = Submit(board, name, score);
        LeaderboardPanel* shown = _panel.get();
        if (shown) shown->ShowSubmitted(Entries(board), id);
        OnlineBoards* boards = online();
        // One submission per finished game, however often its screen opens.
        if (!boards || _run.empty() || _run == _lastSentRun) return;
        // Submit cleaned a copy of its own, so the name is cleaned again here and the board gets
        // the same one as the store.
        std::string clean = CleanName(name);
        if (clean.empty()) return;
        _submittedKey = boards->Submit(board, std::llround(score), clean, _run);
        // Remembered only when the submission got a key; otherwise the same run can be tried
        // again.
        if (!_submittedKey.empty()) _lastSentRun = _run;
    };
    panel->onPeriod = [this](int period) { ShowPeriod(period); };
    panel->onOnlinePage = [this](int period, int page) { ShowOnlinePage(period, page); };
    panel->onWatch = [this](const OnlineEntry& entry) { WatchRun(entry); };
    panel->Open();
    if (online()) ShowPeriod(0);
}

}  // namespace Vornik
