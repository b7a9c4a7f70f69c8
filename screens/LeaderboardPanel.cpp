#include "screens/LeaderboardPanel.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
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
    const std::string& text = Quillmoor::TextData::Get(key);
    return text.empty() ? fallback : std::string_view(text);
}

long long Whole(double score) { return std::llround(score); }

void SetLabel(Quillmoor::UiTextBase* label, std::string_view text) {
    if (label) label->SetText(text);
}

template <class T> T* At(const std::vector<Engine::Ref<T>>& list, int index) {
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
    if (place < LeaderboardStore::kMaxEntries) {
        LeaderboardEntry pending;
        pending.rank = place + 1;
        pending.name = _name;
        pending.score = score;
        _rows.insert(_rows.begin() + place, pending);
        for (std::size_t i = static_cast<std::size_t>(place) + 1; i < _rows.size(); ++i) _rows[i].rank = static_cast<int>(i) + 1;
        if (_rows.size() > static_cast<std::size_t>(LeaderboardStore::kMaxEntries))
            _rows.resize(LeaderboardStore::kMaxEntries);
        _highlightedRow = place;
    }

    if (_title) _title->SetText(TextOr(BoardTitleKey(board), BoardTitleKey(board)));
    if (_scoreText) _scoreText->SetFormattedText(TextOr("Leaderboard.YourScore", kScoreFormat), Whole(score));
    RefreshMessage();
    if (_entryRoot) _entryRoot->gameObject()->SetActive(_highlightedRow >= 0);

    if (_prevButton) _prevButton->SetOnClick([this] { ShowPage(_page - 1); });
    if (_nextButton) _nextButton->SetOnClick([this] { ShowPage(_page + 1); });
    if (_submitButton) _submitButton->SetOnClick([this] { Submit(); });
    if (_closeButton) _closeButton->SetOnClick([this] { Close(true); });

    RefreshName();
    ShowPage(_highlightedRow >= 0 ? _highlightedRow / kRowsPerPage : 0);
}

void LeaderboardPanel::ShowSubmitted(std::vector<LeaderboardEntry> entries, std::int64_t highlightId) {
    _submitted = true;
    _rows = std::move(entries);
    _highlightedRow = -1;
    if (highlightId > 0)
        for (std::size_t i = 0; i < _rows.size(); ++i)
            if (_rows[i].id == highlightId) _highlightedRow = static_cast<int>(i);
    _notStored = highlightId == LeaderboardStore::kNotStored;
    RefreshMessage();
    if (_entryRoot) _entryRoot->gameObject()->SetActive(false);
    UpdateTextInput();
    RefreshName();
    ShowPage(_highlightedRow >= 0 ? _highlightedRow / kRowsPerPage : _page);
}

bool LeaderboardPanel::AddCharacter(char32_t c) {
    if (_submitted || isNameFull() || !Engine::Unicode::IsLetterOrDigit(c)) return false;
    Engine::Unicode::Append(_name, c);
    ++_nameLength;
    RefreshName();
    return true;
}

int LeaderboardPanel::AddText(std::string_view text) {
    int kept = 0;
    for (std::size_t i = 0; i < text.size();) kept += AddCharacter(Engine::Unicode::Decode(text, i)) ? 1 : 0;
    return kept;
}

void LeaderboardPanel::Backspace() {
    if (_submitted || _name.empty()) return;
    // Back to the start of the last character: past its continuation bytes.
    std::size_t end = _name.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(_name[end]) & 0xC0) == 0x80) --end;
    _name.erase(end);
    --_nameLength;
    RefreshName();
}

int LeaderboardPanel::pageCount() const {
    int rows = static_cast<int>(_rows.size());
    return std::max(1, (rows + kRowsPerPage - 1) / kRowsPerPage);
}

void LeaderboardPanel::ShowPage(int page) {
    _page = std::clamp(page, 0, pageCount() - 1);
    Refresh();
}

void LeaderboardPanel::Refresh() {
    std::string scratch;
    for (int i = 0; i < kRowsPerPage; ++i) {
        int index = _page * kRowsPerPage + i;
        bool used = index < static_cast<int>(_rows.size());
        Engine::UI::Image* image = At(_rowImages, i);
        if (image) image->gameObject()->SetActive(used);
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
            int room = kMaxNameLength - _nameLength;
            for (std::size_t i = 0; i < composing.size() && room > 0; --room)
                Engine::Unicode::Append(shown, Engine::Unicode::Decode(composing, i));
            if (room > 0) shown += '_';
        }
        _nameText->SetText(shown);
    }
    RefreshMessage();
    if (_submitButton) _submitButton->SetInteractable(!_submitted && !_name.empty() && _highlightedRow >= 0);
    if (_highlightedRow >= 0 && !_submitted && _highlightedRow / kRowsPerPage == _page) Refresh();
}

void LeaderboardPanel::RefreshMessage() {
    const char* key = _submitted && _notStored ? "Leaderboard.NotStored"
                      : _submitted          ? (_highlightedRow >= 0 ? "Leaderboard.Saved" : "Leaderboard.OutOfRank")
                      : _highlightedRow < 0 ? "Leaderboard.OutOfRank"
                      : isNameFull()        ? "Leaderboard.NameFull"
                                            : "Leaderboard.EnterName";
    SetLabel(_messageText.get(), TextOr(key, ""));
}

void LeaderboardPanel::Submit() {
    if (_submitted || _name.empty() || _highlightedRow < 0) return;
    _submitted = true;
    UpdateTextInput();
    if (onSubmit) onSubmit(_name);
}

void LeaderboardPanel::Update() {
    PanelBase::Update();
    UpdateTextInput();
    if (isEntryOpen()) ReadKeyboard();
}

// Letters come as text from the platform's text input, never as key codes: a
// phone has no key codes for them, and a desktop would deliver each twice.
void LeaderboardPanel::ReadKeyboard() {
    using Engine::Input;
    using Engine::KeyCode;
    const std::string& typed = Input::inputString();
    if (!typed.empty()) AddText(typed);
    if (Input::GetKeyDown(KeyCode::Backspace) && Input::compositionString().empty()) Backspace();
    // The composition shown changes without a committed character.
    if (Input::compositionString() != _shownComposition) {
        _shownComposition = Input::compositionString();
        RefreshName();
    }
    if (Input::GetKeyDown(KeyCode::Return) && Input::compositionString().empty()) Submit();
}

void LeaderboardPanel::UpdateTextInput() {
    const bool wants = isEntryOpen() && isActiveAndEnabled();
    if (wants == _wantsText) return;
    _wantsText = wants;
    Engine::Input::SetTextInputActive(wants);
}

void LeaderboardPanel::OnDisable() {
    if (_wantsText) {
        _wantsText = false;
        Engine::Input::SetTextInputActive(false);
    }
    PanelBase::OnDisable();
}

void LeaderboardPanel::SetAlpha(float alpha) {
    if (_myCanvasGroup) _myCanvasGroup->SetAlpha(alpha);
}

void LeaderboardPanel::LockInput() {
    if (auto* ui = Quillmoor::UIManager::instance()) {
        ui->InputLocker().Lock();
        ++_heldLocks;
    }
}

void LeaderboardPanel::UnlockInput() {
    if (_heldLocks == 0) return;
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
    float from = _myCanvasGroup ? _myCanvasGroup->alpha() : 1.0f;
    _pendingClose = std::move(onComplete);
    Engine::Tweens::To([this](float a) { SetAlpha(a); }, from, 0.0f, kFadeDuration)
        .SetUpdate(true)
        .SetLink(gameObject())
        .OnComplete([this, isDestroy] {
            UnlockInput();
            PanelBase::Close(isDestroy, std::move(_pendingClose));
        });
}

void LeaderboardPanel::OnDestroy() {
    while (_heldLocks > 0) UnlockInput();
    if (_wantsText) {
        _wantsText = false;
        Engine::Input::SetTextInputActive(false);
    }
    PanelBase::OnDestroy();
}

void LeaderboardPanel::DeclareFields(Engine::FieldList<LeaderboardPanel>& f) {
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
        .Add("_closeButton", &LeaderboardPanel::_closeButton);
}

bool LeaderboardPanel::OnBackKey() {
    Close(true);
    return true;
}

}  // namespace Vornik
