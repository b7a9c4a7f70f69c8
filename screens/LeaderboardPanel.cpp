/*
 * Shows a leaderboard in pages, lets the player type a name for a new score, and switches between
 * the board of this device and an online one. Setup inserts the new score as a pending row; typing
 * changes _name, which is painted into that row until Submit hands it to onSubmit. The Show
 * methods take in results from outside, store them and repaint. _onlineState decides which board
 * Refresh, ShowPage and pageCount work on, so it has to be set before they are called. Opening and
 * closing fade the panel while input is locked.
 */
#include "screens/LeaderboardPanel.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Trace.h"
#include "engine/input/Input.h"
#include "engine/reflect/FieldCodec.h"
#include "engine/text/Unicode.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/CanvasGroup.h"
#include "gameplay/GameModeRules.h"
#include "services/SoundManager.h"
#include "services/SystemUtility.h"
#include "ui/CompositeFormat.h"
#include "ui/TextData.h"
#include "ui/UIManager.h"

namespace Vornik {

namespace {

constexpr float kFadeDuration = 0.25f;
constexpr const char* kScoreFormat = "{0:#,0}";

const char* BoardTitleKey(int board) {
    const GameModeRules* rules = GameModeRules::OfBoard(board);
    return rules ? rules->leaderboardTitleKey : "";
}

// The text of a key, or `fallback` while the table lacks it.
std::string_view TextOr(const char* key, std::string_view fallback) {
    // An empty text counts as a missing one. The result may be a view of the fallback's own
    // characters, so the fallback has to outlive its use.
    const std::string& text = Quillmoor::TextData::Get(key);
    return text.empty() ? fallback : std::string_view(text);
}

// Halves round away from zero: 2.5 becomes 3 and -2.5 becomes -3.
long long Whole(double score) { return std::llround(score); }

void SetLabel(Quillmoor::UiTextBase* label, std::string_view text) {
    if (label) label->SetText(text);
}

template <class T> T* At(const std::vector<Engine::Ref<T>>& list, int index) {
    // A list shorter than the number of rows gives null, which callers skip, so a layout may leave
    // out widgets. Negative indices are not checked; callers pass row or slot numbers from 0 up.
    return index < static_cast<int>(list.size()) ? list[index].get() : nullptr;
}

}  // namespace

const Engine::Color LeaderboardPanel::kRowColor{1.0f, 0.98f, 0.94f, 1.0f};
const Engine::Color LeaderboardPanel::kHighlightColor{0.89f, 0.33f, 0.21f, 1.0f};
const Engine::Color LeaderboardPanel::kRowTextColor{0.13f, 0.11f, 0.10f, 1.0f};
const Engine::Color LeaderboardPanel::kHighlightTextColor{0.98f, 0.95f, 0.88f, 1.0f};

void LeaderboardPanel::Setup(int board, double score, std::vector<LeaderboardEntry> entries, std::string name) {
    _board = board;
    _score = score;
    // Reset before AddText below, which takes in no character while _submitted is set. The given
    // name passes the same filter and length limit as typed text.
    _submitted = false;
    _notStored = false;
    _name.clear();
    _nameLength = 0;
    AddText(name);

    // The new score goes below every stored one that is as good: an earlier
    // entry keeps its place on a tie.
    int place = static_cast<int>(std::count_if(entries.begin(), entries.end(),
                                               [score](const LeaderboardEntry& e) { return e.score >= score; }));
    _rows = std::move(entries);
    _highlightedRow = -1;
    // The entries have to come sorted from best to worst, because the count of those at least as
    // good is used as the position. With 900, 700, 700, 500 and a new 700 the count is 3: the new
    // row gets rank 4 and the 500 moves to rank 5. A place at or past the limit adds no row.
    if (place < LeaderboardStore::kMaxEntries) {
        LeaderboardEntry pending;
        pending.rank = place + 1;
        pending.name = _name;
        pending.score = score;
        _rows.insert(_rows.begin() + place, pending);
        for (std::size_t i = static_cast<std::size_t>(place) + 1; i < _rows.size(); ++i) _rows[i].rank = static_cast<int>(i) + 1;
        // The insertion can make the list one too long; the last row then falls off. The pending
        // row stays, as its place is below the limit.
        if (_rows.size() > static_cast<std::size_t>(LeaderboardStore::kMaxEntries))
            _rows.resize(LeaderboardStore::kMaxEntries);
        _highlightedRow = place;
    }

    // A title without a text shows its key instead.
    if (_title) _title->SetText(TextOr(BoardTitleKey(board), BoardTitleKey(board)));
    if (_scoreText) _scoreText->SetFormattedText(TextOr("Leaderboard.YourScore", kScoreFormat), Whole(score));
    RefreshMessage();
    if (_entryRoot) _entryRoot->gameObject()->SetActive(_highlightedRow >= 0);

    if (_prevButton) _prevButton->SetOnClick([this] { ShowPage(_page - 1); });
    if (_nextButton) _nextButton->SetOnClick([this] { ShowPage(_page + 1); });
    if (_submitButton) _submitButton->SetOnClick([this] { Submit(); });
    if (_closeButton) _closeButton->SetOnClick([this] { Close(true); });
    // The position in this array is the period number handed to onPeriod: 0 for all, 1 for the
    // week, 2 for the day. _tabImages has to follow the same order, as RefreshTabs compares its
    // index with _period.
    Quillmoor::ButtonBase* tabs[3] = {_allTabButton.get(), _weekTabButton.get(), _dayTabButton.get()};
    for (int p = 0; p < 3; ++p)
        if (tabs[p]) tabs[p]->SetOnClick([this, p] {
                if (onPeriod) onPeriod(p);
            });
    for (int i = 0; i < static_cast<int>(_rowButtons.size()); ++i)
        if (auto* button = _rowButtons[i].get()) button->SetOnClick([this, i] {
                // The row is looked up at the moment of the click, so the button follows whatever
                // page is shown by then. On the board of this device a click does nothing.
                int index = i;
                if (_onlineState == OnlineState::Shown && index < static_cast<int>(_onlineRows.size()))
                    Watch(&_onlineRows[index]);
            });
    for (int i = 0; i < static_cast<int>(_mineButtons.size()); ++i)
        if (auto* button = _mineButtons[i].get()) button->SetOnClick([this, i] {
                // The same mapping as in RefreshMine: button 1 is the player's own row, 0 the one
                // above and 2 the one below.
                int index = _mineIndex + i - 1;
                if (_mineIndex >= 0 && index >= 0 && index < static_cast<int>(_mineRows.size())) Watch(&_mineRows[index]);
            });
    // The online state is cleared before RefreshName and ShowPage below, which would otherwise
    // treat the panel as still showing a server page.
    _onlineState = OnlineState::Off;
    _sent = false;
    _pendingRank = 0;
    _onlineTop.clear();
    _onlineRows.clear();
    _mineRows.clear();
    _mineIndex = -1;
    if (_tabsRoot) _tabsRoot->gameObject()->SetActive(false);
    if (_mineRoot) _mineRoot->gameObject()->SetActive(false);
    SetStatus({}, {});

    RefreshName();
    // Opens on the page with the new row. With 5 rows a page, for example, row 7 is on page 7 / 5
    // = 1, the second one.
    ShowPage(_highlightedRow >= 0 ? _highlightedRow / kRowsPerPage : 0);
}

void LeaderboardPanel::ShowSubmitted(std::vector<LeaderboardEntry> entries, std::int64_t highlightId) {
    _submitted = true;
    _rows = std::move(entries);
    _highlightedRow = -1;
    // The stored row is found again by its id, since its index may differ from that of the pending
    // row. If no id matches, nothing is highlighted.
    if (highlightId > 0)
        for (std::size_t i = 0; i < _rows.size(); ++i)
            if (_rows[i].id == highlightId) _highlightedRow = static_cast<int>(i);
    _notStored = highlightId == LeaderboardStore::kNotStored;
    RefreshMessage();
    if (_entryRoot) _entryRoot->gameObject()->SetActive(false);
    // The text input follows the end of the entry at once, without waiting for the next Update.
    UpdateTextInput();
    RefreshName();
    if (_onlineState == OnlineState::Shown) {
        // The online board stays in view; the status line follows the sending.
        SetStatus("Leaderboard.Sending", TextOr("Leaderboard.Sending", ""));
        // RefreshName does not repaint the rows once the name is submitted, and ShowPage would ask
        // for a server page here, so the repaint is called directly.
        Refresh();
        return;
    }
    // With no row to point at, the current page is kept, and ShowPage clamps it to the new number
    // of pages.
    ShowPage(_highlightedRow >= 0 ? _highlightedRow / kRowsPerPage : _page);
}

bool LeaderboardPanel::AddCharacter(char32_t c) {
    // Spaces and punctuation are refused along with anything typed after submitting or past the
    // length limit.
    if (_submitted || isNameFull() || !Engine::Unicode::IsLetterOrDigit(c)) return false;
    Engine::Unicode::Append(_name, c);
    // Counts characters while _name holds UTF-8 bytes: an "é" adds two bytes but one to the
    // length. The two have to change together, here and in Backspace.
    ++_nameLength;
    RefreshName();
    return true;
}

int LeaderboardPanel::AddText(std::string_view text) {
    int kept = 0;
    // Decode moves i forward. A refused character is skipped without ending the loop, so "A-1"
    // keeps "A1" and returns 2 if there is room.
    for (std::size_t i = 0; i < text.size();) kept += AddCharacter(Engine::Unicode::Decode(text, i)) ? 1 : 0;
    return kept;
}

void LeaderboardPanel::Backspace() {
    // The test for an empty name also guards the size() - 1 below, which would wrap round at zero.
    if (_submitted || _name.empty()) return;
    // Back to the start of the last character: past its continuation bytes.
    std::size_t end = _name.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(_name[end]) & 0xC0) == 0x80) --end;
    // For "aé", three bytes long, end goes from 2 to 1, and the erase removes both bytes of the
    // "é".
    _name.erase(end);
    --_nameLength;
    RefreshName();
}

int LeaderboardPanel::pageCount() const {
    // The server's total is not known, so this counts up to the current page plus one more if
    // there is a next. On page 3 with more to come it gives 5, which lets ShowPage accept page 4.
    if (_onlineState == OnlineState::Shown) return _onlinePage + (_onlineHasNext ? 2 : 1);
    int rows = static_cast<int>(_rows.size());
    // Rounds up: 7 rows at 5 a page give (7 + 4) / 5 = 2. An empty board still has one page, which
    // keeps the clamp in ShowPage valid.
    return std::max(1, (rows + kRowsPerPage - 1) / kRowsPerPage);
}

void LeaderboardPanel::ShowPage(int page) {
    if (_onlineState == OnlineState::Shown) {
        // Online pages come from the server, one at a time.
        if (page != _onlinePage && page >= 0 && page < pageCount() && onOnlinePage) onOnlinePage(_period, page);
        return;
    }
    _page = std::clamp(page, 0, pageCount() - 1);
    Refresh();
}

void LeaderboardPanel::Refresh() {
    if (_onlineState == OnlineState::Shown) {
        RefreshOnline();
        return;
    }
    std::string scratch;
    for (int i = 0; i < kRowsPerPage; ++i) {
        int index = _page * kRowsPerPage + i;
        bool used = index < static_cast<int>(_rows.size());
        Engine::UI::Image* image = At(_rowImages, i);
        if (image) image->gameObject()->SetActive(used);
        // Hiding the image's object is what clears an unused row; its texts are left as they were.
        if (!used) continue;
        const LeaderboardEntry& row = _rows[index];
        bool highlighted = index == _highlightedRow;
        if (image) image->SetColor(highlighted ? kHighlightColor : kRowColor);
        const Engine::Color& ink = highlighted ? kHighlightTextColor : kRowTextColor;
        for (const auto* labels : {&_rankTexts, &_nameTexts, &_scoreTexts})
            if (auto* label = At(*labels, i)) label->SetColor(ink);
        if (auto* rank = At(_rankTexts, i)) rank->SetFormattedText("{0}", row.rank);
        if (auto* name = At(_nameTexts, i)) {
            // The pending row shows the name as it is being typed.
            const std::string& shown = highlighted && !_submitted ? _name : row.name;
            name->SetText(shown.empty() ? std::string_view("...") : std::string_view(shown));
        }
        if (auto* score = At(_scoreTexts, i)) score->SetFormattedText(kScoreFormat, Whole(row.score));
    }
    if (_pageText) _pageText->SetFormattedText("{0} / {1}", _page + 1, pageCount());
    if (_prevButton) _prevButton->SetInteractable(_page > 0);
    if (_nextButton) _nextButton->SetInteractable(_page < pageCount() - 1);
}

void LeaderboardPanel::RefreshName() {
    if (_nameText) {
        std::string shown = _name;
        // What the input method is still composing shows after the name,
        // up to the room left; the cursor marks that more fits.
        if (isEntryOpen()) {
            const std::string& composing = Engine::Input::compositionString();
            // With room for two more characters, a composition of three shows its first two and no
            // cursor.
            int room = kMaxNameLength - _nameLength;
            for (std::size_t i = 0; i < composing.size() && room > 0; --room)
                Engine::Unicode::Append(shown, Engine::Unicode::Decode(composing, i));
            if (room > 0) shown += '_';
        }
        _nameText->SetText(shown);
    }
    RefreshMessage();
    // The same three conditions as in Submit, so the button is live just when pressing it would
    // have an effect.
    if (_submitButton) _submitButton->SetInteractable(!_submitted && !_name.empty() && _highlightedRow >= 0);
    if (_onlineState == OnlineState::Shown) {
        if (!_submitted) Refresh();
    } else if (_highlightedRow >= 0 && !_submitted && _highlightedRow / kRowsPerPage == _page) {
        Refresh();
    }
}

void LeaderboardPanel::RefreshMessage() {
    // The order decides. A failure to store is tested first, as otherwise the highlight alone
    // would pick between saved and out of rank. Before submitting, a missing rank goes ahead of
    // the hints about the name.
    const char* key = _submitted && _notStored ? "Leaderboard.NotStored"
                      : _submitted          ? (_highlightedRow >= 0 ? "Leaderboard.Saved" : "Leaderboard.OutOfRank")
                      : _highlightedRow < 0 ? "Leaderboard.OutOfRank"
                      : isNameFull()        ? "Leaderboard.NameFull"
                                            : "Leaderboard.EnterName";
    SetLabel(_messageText.get(), TextOr(key, ""));
}

void LeaderboardPanel::Submit() {
    if (_submitted || _name.empty() || _highlightedRow < 0) return;
    // Set before the callback runs, so a second press or a Return key finds the name already
    // handed over and returns.
    _submitted = true;
    UpdateTextInput();
    if (onSubmit) onSubmit(_name);
}

void LeaderboardPanel::Update() {
    PanelBase::Update();
    // Typing is read just while the entry is open; UpdateTextInput runs in either case, so that it
    // can also switch the input off.
    if (isEntryOpen()) ReadKeyboard();
    // After the typing: the field's text as this frame left it.
    UpdateTextInput();
}

// Letters come as text from the platform's text input, never as key codes: a
// phone has no key codes for them, and a desktop would deliver each twice.
void LeaderboardPanel::ReadKeyboard() {
    using Engine::Input;
    using Engine::KeyCode;
    // A browser's keyboard deletes and retypes through its own copy of the name.
    for (int i = Input::erasedCharacters(); i > 0; --i) Backspace();
    const std::string& typed = Input::inputString();
    // Deletions come before insertions within a frame. Correcting "teh" with two erased characters
    // and the text "he" goes over "t" to "the".
    if (!typed.empty()) AddText(typed);
    // While something is being composed, Backspace belongs to the input method and must not take a
    // finished character from the name.
    if (Input::GetKeyDown(KeyCode::Backspace) && Input::compositionString().empty()) Backspace();
    // The composition shown changes without a committed character.
    if (Input::compositionString() != _shownComposition) {
        _shownComposition = Input::compositionString();
        RefreshName();
    }
    // Return during a composition confirms that composition, so it does not submit. Coming last,
    // it submits a name that includes the letters of this same frame.
    if (Input::GetKeyDown(KeyCode::Return) && Input::compositionString().empty()) Submit();
}

void LeaderboardPanel::UpdateTextInput() {
    const bool wants = isEntryOpen() && isActiveAndEnabled();
    // The platform is told just when the wish changes; the text and the place of the field below
    // are sent on each call while the input is wanted.
    if (wants != _wantsText) {
        _wantsText = wants;
        Engine::Input::SetTextInputActive(wants);
    }
    if (!wants) return;
    // Where the field is and what it holds, for the platform's own text field
    // (the browser lays it over this one); the field may move with the layout.
    Engine::Input::SetTextInputText(_name);
    if (Engine::RectTransform* rect = _nameText ? _nameText->rectTransform() : nullptr) {
        Engine::Vector3 corners[4];
        rect->GetWorldCorners(corners);
        // Corners 0 and 2 lie opposite each other, so these two are enough to span the rectangle.
        Engine::Input::SetTextInputRect(Engine::Rect::MinMaxRect(corners[0].x, corners[0].y, corners[2].x, corners[2].y));
    }
}

void LeaderboardPanel::OnDisable() {
    // The entry may still be open when the panel is hidden, so the input is released without
    // asking isEntryOpen. Clearing _wantsText lets UpdateTextInput switch it on again later.
    if (_wantsText) {
        _wantsText = false;
        Engine::Input::SetTextInputActive(false);
    }
    PanelBase::OnDisable();
}

// --- The online board ---

void LeaderboardPanel::SetStatus(std::string_view key, std::string_view text, std::string_view reason) {
    SetLabel(_statusText.get(), text);
    // The label is set in any case; an empty key, as used for clearing the line, leaves no trace
    // entry.
    if (key.empty() || !Engine::Trace::enabled()) return;
    nlohmann::json members = {{"screen", key}, {"text", text}};
    if (!reason.empty()) members["reason"] = reason;
    Engine::Trace::Emit("leaderboard", members);
}

void LeaderboardPanel::RefreshTabs() {
    if (_tabsRoot) _tabsRoot->gameObject()->SetActive(_onlineState != OnlineState::Off);
    for (int p = 0; p < static_cast<int>(_tabImages.size()); ++p)
        if (auto* image = _tabImages[p].get()) image->SetColor(p == _period ? kHighlightColor : kRowTextColor);
}

void LeaderboardPanel::ShowOnlineLoading(int period) {
    _period = std::clamp(period, 0, 2);
    // An unreachable board stays marked so during a new attempt, until ShowOnlineTop succeeds. No
    // rows are repainted by this call.
    if (_onlineState == OnlineState::Off || _onlineState == OnlineState::Shown) _onlineState = OnlineState::Loading;
    RefreshTabs();
    // Once the score is sent its line stays while the boards are read again.
    if (!_sent) SetStatus("Leaderboard.Connecting", TextOr("Leaderboard.Connecting", ""));
}

void LeaderboardPanel::ShowOnlineTop(int period, int page, std::vector<OnlineEntry> entries, bool hasNext) {
    _period = std::clamp(period, 0, 2);
    _onlineState = OnlineState::Shown;
    _onlinePage = std::max(0, page);
    _page = _onlinePage;
    _onlineHasNext = hasNext;
    _onlineTop = std::move(entries);
    RefreshTabs();
    // Cleared before Refresh, because RefreshOnline writes its notice about an empty board just
    // when the status line is empty. After submitting, the line about the sending is kept.
    if (!_sent && !_submitted) SetStatus({}, {});
    Refresh();
    RefreshMine();
}

void LeaderboardPanel::ShowMine(int period, std::vector<OnlineEntry> rows, int mine) {
    // An answer for a period the player has since left is dropped.
    if (period != _period) return;
    _mineRows = std::move(rows);
    _mineIndex = mine;
    RefreshMine();
    // The player's own row on the page is marked too.
    if (_onlineState == OnlineState::Shown) Refresh();
}

void LeaderboardPanel::ShowPendingRank(int period, int rank) {
    // Once the score is sent it has a real place, so a late estimate is ignored, as is one for
    // another period.
    if (period != _period || _sent) return;
    _pendingRank = rank;
    // With neither text in the table, a score of 1200 and a rank of 5 read "1,200  #5".
    if (rank > 0 && _scoreText) {
        std::string line = Quillmoor::CompositeFormat::Format(TextOr("Leaderboard.YourScore", kScoreFormat), Whole(_score));
        line += "  ";
        line += Quillmoor::CompositeFormat::Format(TextOr("Leaderboard.WouldRank", "#{0}"), rank);
        _scoreText->SetText(line);
    }
    if (_onlineState == OnlineState::Shown) Refresh();
}

void LeaderboardPanel::ShowUnreachable() {
    // Set first, so that pageCount and Refresh below work on the local rows.
    _onlineState = OnlineState::Unreachable;
    RefreshTabs();
    if (_mineRoot) _mineRoot->gameObject()->SetActive(false);
    std::string line(TextOr("Leaderboard.Offline", ""));
    // A name submitted but not yet accepted is still waiting, and the line says so in addition to
    // being offline.
    const bool waits = _submitted && !_sent;
    if (waits) {
        line += ' ';
        line += TextOr("Leaderboard.Queued", "");
    }
    SetStatus(waits ? "Leaderboard.Queued" : "Leaderboard.Offline", line);
    // Back to this device's board, as it was set up.
    _page = std::clamp(_page, 0, pageCount() - 1);
    Refresh();
}

void LeaderboardPanel::ShowOutcome(const OnlineBoards::Outcome& outcome) {
    using Kind = OnlineBoards::Outcome::Kind;
    switch (outcome.kind) {
        case Kind::Accepted:
            // From here on RefreshOnline adds no pending row and shifts no ranks. The rows change
            // at the next repaint, as this method does not call one.
            _sent = true;
            _pendingRank = 0;
            // Takes the estimated rank off the score line again.
            if (_scoreText) _scoreText->SetFormattedText(TextOr("Leaderboard.YourScore", kScoreFormat), Whole(_score));
            SetStatus("Leaderboard.Sent",
                      Quillmoor::CompositeFormat::Format(TextOr("Leaderboard.Sent", "#{0}"), outcome.ranks[_period]));
            break;
        case Kind::Rejected: {
            // The reason serves as the end of a text key and, if the table lacks that key, as the
            // text itself. The trace gets it untranslated.
            const std::string key = "Leaderboard.Reason." + outcome.reason;
            std::string_view why = TextOr(key.c_str(), outcome.reason);
            SetStatus("Leaderboard.Rejected",
                      Quillmoor::CompositeFormat::Format(TextOr("Leaderboard.Rejected", "{0}"), std::string(why)),
                      outcome.reason);
            break;
        }
        case Kind::Waiting: {
            std::string line(TextOr("Leaderboard.Offline", ""));
            line += ' ';
            line += TextOr("Leaderboard.Queued", "");
            SetStatus("Leaderboard.Queued", line);
            break;
        }
    }
}

void LeaderboardPanel::ShowRunUnavailable() { SetStatus("Leaderboard.NoRun", TextOr("Leaderboard.NoRun", "")); }

void LeaderboardPanel::Watch(const OnlineEntry* entry) {
    if (!entry || entry->run <= 0 || !onWatch) return;
    // The pointer leads into _onlineRows or _mineRows. A callback that makes the panel load or
    // repaint could replace those lists, so it is given a copy.
    OnlineEntry copy = *entry;
    onWatch(copy);
}

void LeaderboardPanel::PaintRow(Engine::UI::Image* image, Quillmoor::UiTextBase* rank, Quillmoor::UiTextBase* name,
                                Quillmoor::UiTextBase* score, int rankValue, std::string_view nameText,
                                double scoreValue, bool highlighted) {
    // Shared by the online page and the strip around the player's own row. Each widget may be null
    // and is then passed over.
    if (image) image->SetColor(highlighted ? kHighlightColor : kRowColor);
    const Engine::Color& ink = highlighted ? kHighlightTextColor : kRowTextColor;
    for (auto* label : {rank, name, score})
        if (label) label->SetColor(ink);
    if (rank) rank->SetFormattedText("{0}", rankValue);
    if (name) name->SetText(nameText.empty() ? std::string_view("...") : nameText);
    if (score) score->SetFormattedText(kScoreFormat, Whole(scoreValue));
}

void LeaderboardPanel::RefreshOnline() {
    // The pending score goes in among the page's rows where its rank falls:
    // below every entry at least as good.
    _onlineRows = _onlineTop;
    _onlineHighlight = -1;
    if (!_sent && _pendingRank > 0 && _onlineState == OnlineState::Shown) {
        auto at = std::find_if(_onlineRows.begin(), _onlineRows.end(),
                               [this](const OnlineEntry& e) { return e.score < _score; });
        // With a weaker entry on the page the score belongs before it; without one it belongs here
        // just if this is the last page. For a page of 500 and 400 with more to follow, 450 goes
        // between them and 300 waits for a later page.
        bool onPage = at != _onlineRows.end() || !_onlineHasNext;
        // Being better than the first row of a later page means the score belongs on an earlier
        // one.
        if (_onlinePage > 0 && at == _onlineRows.begin()) onPage = false;
        if (onPage) {
            OnlineEntry pending;
            pending.rank = _pendingRank;
            pending.name = _name;
            pending.score = _score;
            // Taken before the insertion, which makes the iterator invalid.
            _onlineHighlight = static_cast<int>(at - _onlineRows.begin());
            _onlineRows.insert(at, std::move(pending));
            // The row pushed out by the pending one is still in _onlineTop and returns when
            // nothing is pending.
            if (static_cast<int>(_onlineRows.size()) > kRowsPerPage) _onlineRows.resize(kRowsPerPage);
        }
    }
    for (int i = 0; i < kRowsPerPage; ++i) {
        bool used = i < static_cast<int>(_onlineRows.size());
        Engine::UI::Image* image = At(_rowImages, i);
        if (image) image->gameObject()->SetActive(used);
        if (!used) continue;
        const OnlineEntry& row = _onlineRows[i];
        bool pending = i == _onlineHighlight;
        // Below the pending score every rank moves down one, as it will once sent.
        int rank = row.rank + (!pending && !_sent && _pendingRank > 0 && row.score < _score ? 1 : 0);
        // Before the score is sent, the pending row is the one to mark; afterwards the player's
        // stored entry is found by comparing the player of each row.
        bool mine = !pending && _mineIndex >= 0 && _mineIndex < static_cast<int>(_mineRows.size()) &&
                    row.player == _mineRows[_mineIndex].player && _sent;
        PaintRow(image, At(_rankTexts, i), At(_nameTexts, i), At(_scoreTexts, i), rank,
                 pending ? std::string_view(_name) : std::string_view(row.name), row.score, pending || mine);
    }
    // Just an empty status line is filled, so that a message about sending or queueing is not
    // overwritten.
    if (_onlineRows.empty() && _statusText && _statusText->text().empty())
        SetStatus("Leaderboard.Empty", TextOr("Leaderboard.Empty", ""));
    if (_pageText) _pageText->SetFormattedText("{0}", _onlinePage + 1);
    if (_prevButton) _prevButton->SetInteractable(_onlinePage > 0);
    if (_nextButton) _nextButton->SetInteractable(_onlineHasNext);
}

void LeaderboardPanel::RefreshMine() {
    // A negative index, as after Setup, means that the player has no entry, and the strip is
    // hidden.
    bool any = _mineIndex >= 0 && _mineIndex < static_cast<int>(_mineRows.size());
    if (_mineRoot) _mineRoot->gameObject()->SetActive(any && _onlineState == OnlineState::Shown);
    if (!any) return;
    // Slot 1 is the player's; 0 and 2 the entries just above and below.
    for (int slot = 0; slot < 3; ++slot) {
        int index = _mineIndex + slot - 1;
        // At the top of the list _mineIndex is 0, so slot 0 asks for -1 and is hidden; the same
        // happens to slot 2 at the end.
        bool used = index >= 0 && index < static_cast<int>(_mineRows.size());
        Engine::UI::Image* image = At(_mineImages, slot);
        if (image) image->gameObject()->SetActive(used);
        if (!used) continue;
        const OnlineEntry& row = _mineRows[index];
        PaintRow(image, At(_mineRankTexts, slot), At(_mineNameTexts, slot), At(_mineScoreTexts, slot), row.rank,
                 row.name, row.score, slot == 1);
    }
}

void LeaderboardPanel::SetAlpha(float alpha) {
    if (_myCanvasGroup) _myCanvasGroup->SetAlpha(alpha);
}

void LeaderboardPanel::LockInput() {
    if (auto* ui = Quillmoor::UIManager::instance()) {
        ui->InputLocker().Lock();
        // Counted just when a manager took the lock, so the number equals the locks to give back.
        // It can reach 2 when Close begins during the opening fade.
        ++_heldLocks;
    }
}

void LeaderboardPanel::UnlockInput() {
    if (_heldLocks == 0) return;
    // Counted down even if the manager is gone, so the loop in OnDestroy comes to an end.
    --_heldLocks;
    if (auto* ui = Quillmoor::UIManager::instance()) ui->InputLocker().Unlock();
}

void LeaderboardPanel::Open() {
    LockInput();
    if (auto* sound = Quillmoor::SoundManager::instance()) sound->PlaySE("Paper");
    SetAlpha(0.0f);
    Engine::Tweens::To([this](float a) { SetAlpha(a); }, 0.0f, 1.0f, kFadeDuration)
        .SetUpdate(true)
        .SetLink(gameObject())
        .OnComplete([this] { UnlockInput(); });
    PanelBase::Open();
}

void LeaderboardPanel::Close(bool isDestroy, std::function<void()> onComplete) {
    LockInput();
    // Starts from the alpha of the moment, so closing a half-faded panel does not make it flash to
    // full first.
    float from = _myCanvasGroup ? _myCanvasGroup->alpha() : 1.0f;
    _pendingClose = std::move(onComplete);
    Engine::Tweens::To([this](float a) { SetAlpha(a); }, from, 0.0f, kFadeDuration)
        .SetUpdate(true)
        .SetLink(gameObject())
        .OnComplete([this, isDestroy] {
            // The lock is returned before the base class closes the panel, which with isDestroy
            // set may be the end of it.
            UnlockInput();
            PanelBase::Close(isDestroy, std::move(_pendingClose));
        });
}

void LeaderboardPanel::OnDestroy() {
    while (_heldLocks > 0) UnlockInput();
    // Does nothing if OnDisable has already released the input, as the flag is cleared there.
    if (_wantsText) {
        _wantsText = false;
        Engine::Input::SetTextInputActive(false);
    }
    PanelBase::OnDestroy();
}

void LeaderboardPanel::DeclareFields(Engine::FieldList<LeaderboardPanel>& f) {
    // The row lists run in parallel: index i of the images, ranks, names, scores and buttons means
    // the same row, and slots of the strip are matched likewise.
    f.Add("_title", &LeaderboardPanel::_title)
        .Add("_scoreText", &LeaderboardPanel::_scoreText)
        .Add("_messageText", &LeaderboardPanel::_messageText)
        .Add("_rowImages", &LeaderboardPanel::_rowImages)
        .Add("_rankTexts", &LeaderboardPanel::_rankTexts)
        .Add("_nameTexts", &LeaderboardPanel::_nameTexts)
        .Add("_scoreTexts", &LeaderboardPanel::_scoreTexts)
        .Add("_pageText", &LeaderboardPanel::_pageText)
        .Add("_prevButton", &LeaderboardPanel::_prevButton)
        .Add("_nextButton", &LeaderboardPanel::_nextButton)
        .Add("_entryRoot", &LeaderboardPanel::_entryRoot)
        .Add("_nameText", &LeaderboardPanel::_nameText)
        .Add("_submitButton", &LeaderboardPanel::_submitButton)
        .Add("_closeButton", &LeaderboardPanel::_closeButton)
        .Add("_statusText", &LeaderboardPanel::_statusText)
        .Add("_tabsRoot", &LeaderboardPanel::_tabsRoot)
        .Add("_allTabButton", &LeaderboardPanel::_allTabButton)
        .Add("_weekTabButton", &LeaderboardPanel::_weekTabButton)
        .Add("_dayTabButton", &LeaderboardPanel::_dayTabButton)
        .Add("_tabImages", &LeaderboardPanel::_tabImages)
        .Add("_rowButtons", &LeaderboardPanel::_rowButtons)
        .Add("_mineRoot", &LeaderboardPanel::_mineRoot)
        .Add("_mineImages", &LeaderboardPanel::_mineImages)
        .Add("_mineRankTexts", &LeaderboardPanel::_mineRankTexts)
        .Add("_mineNameTexts", &LeaderboardPanel::_mineNameTexts)
        .Add("_mineScoreTexts", &LeaderboardPanel::_mineScoreTexts)
        .Add("_mineButtons", &LeaderboardPanel::_mineButtons)
        .Add("_myRowButton", &LeaderboardPanel::_myRowButton);
}

bool LeaderboardPanel::OnBackKey() {
    // Leaves the way the close button does; neither of them calls Submit, so a name still being
    // typed is not handed over.
    Close(true);
    return true;
}

}  // namespace Vornik
