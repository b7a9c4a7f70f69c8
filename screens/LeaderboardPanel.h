#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/RectTransform.h"
#include "engine/math/Color.h"
#include "engine/reflect/FieldList.h"
#include "services/LeaderboardStore.h"
#include "services/OnlineBoards.h"
#include "ui/PanelBase.h"
#include "engine/ui/Image.h"
#include "ui/ButtonBase.h"
#include "ui/UiTextBase.h"

namespace Vornik {

// The ranking screen of the leaderboard component, on the dialog layer over
// the game. Offline it lists this device's board: the best 100 in pages of
// ten rows (rank, name, score) with the new score highlighted at the place
// it would take. Online it has tabs for all time, this week and today, the
// top of the online board in pages of ten, the player's own entry with the
// entries just above and below, and the new score's rank before it is sent;
// a row of the online board opens its run to watch. A status line says
// plainly when the server cannot be reached or a score waits. Below: a name
// entry, a submit button and a close button. The name is typed through the
// platform's text input (a phone's on-screen keyboard, an input method's
// composition): letters and digits of any script, at most kMaxNameLength
// characters. The panel only reports what is pressed; the component reads,
// stores and sends.
class LeaderboardPanel : public Quillmoor::PanelBase {
    ENGINE_COMPONENT(LeaderboardPanel, Quillmoor::PanelBase)
public:
    static constexpr int kRowsPerPage = 10;
    static constexpr int kMaxNameLength = 12;
    static const Engine::Color kRowColor;
    static const Engine::Color kHighlightColor;
    static const Engine::Color kRowTextColor;
    static const Engine::Color kHighlightTextColor;

    // Fills the panel for `board` with `entries` (best first) and `score`
    // waiting to be entered under `name` (the name remembered from last time).
    // Shows the page that holds the new score.
    void Setup(int board, double score, std::vector<LeaderboardEntry> entries, std::string name);

    // After a submit: the board as stored, with row `highlightId` marked
    // (0: the score did not make the board; LeaderboardStore::kNotStored: it
    // could not be stored, which the message says). The entry closes.
    void ShowSubmitted(std::vector<LeaderboardEntry> entries, std::int64_t highlightId);

    // Called with the entered name when the submit button is pressed.
    std::function<void(const std::string& name)> onSubmit;

    // --- The online board ---
    enum class OnlineState { Off, Loading, Shown, Unreachable };
    // Shows the tabs and waits for the online board of `period` (0 all
    // time, 1 this week, 2 today).
    void ShowOnlineLoading(int period);
    // One page of the online board's top, its first page being `page`;
    // `hasNext` when the server has more.
    void ShowOnlineTop(int period, int page, std::vector<OnlineEntry> entries, bool hasNext);
    // The player's entry between its neighbours (`mine` is its index in
    // `rows`, -1 when the player has none on this period).
    void ShowMine(int period, std::vector<OnlineEntry> rows, int mine);
    // The rank the new score would take on `period`, before it is sent.
    void ShowPendingRank(int period, int rank);
    // The server did not answer: the local board stays, and the line says so.
    void ShowUnreachable();
    // What became of the submission of this screen's score.
    void ShowOutcome(const OnlineBoards::Outcome& outcome);
    // A run could not be opened.
    void ShowRunUnavailable();

    // A tab was chosen, another page asked for, an entry opened to watch.
    std::function<void(int period)> onPeriod;
    std::function<void(int period, int page)> onOnlinePage;
    std::function<void(const OnlineEntry& entry)> onWatch;

    OnlineState onlineState() const { return _onlineState; }
    int period() const { return _period; }
    // The online rows of the page shown, with the pending score among them
    // (empty player) when its rank falls on the page.
    const std::vector<OnlineEntry>& onlineRows() const { return _onlineRows; }
    const std::vector<OnlineEntry>& mineRows() const { return _mineRows; }
    int pendingRank() const { return _pendingRank; }
    // Index in onlineRows() of the pending score, or -1.
    int onlineHighlightedRow() const { return _onlineHighlight; }
    Quillmoor::UiTextBase* statusText() const { return _statusText.get(); }

    // Name entry: a typed character is kept when it is a letter or digit of
    // any script (Engine::Unicode::IsLetterOrDigit) and the name is shorter
    // than kMaxNameLength characters.
    bool AddCharacter(char32_t c);
    // Each character of UTF-8 `text` in turn; the number kept.
    int AddText(std::string_view text);
    // Takes the last character away.
    void Backspace();
    // The name as UTF-8. Not name(): that is the component's own, the name of its object.
    const std::string& enteredName() const { return _name; }
    // Characters in the name (not bytes).
    int nameLength() const { return _nameLength; }
    // The name has kMaxNameLength characters: the panel says so.
    bool isNameFull() const { return _nameLength >= kMaxNameLength; }
    // The entry is open (a rank to enter, not submitted): the panel wants text input.
    bool isEntryOpen() const { return !_submitted && _highlightedRow >= 0; }

    void ShowPage(int page);
    int page() const { return _page; }
    int pageCount() const;

    // The rows as listed now, with the pending score inserted (id 0, rank it
    // would take) while it waits to be entered.
    const std::vector<LeaderboardEntry>& rows() const { return _rows; }
    // Index in rows() of the highlighted row, or -1.
    int highlightedRow() const { return _highlightedRow; }
    bool submitted() const { return _submitted; }
    // The line above the board ("enter your name", "saved", "could not be saved").
    Quillmoor::UiTextBase* messageText() const { return _messageText.get(); }
    int board() const { return _board; }
    double score() const { return _score; }

    void Open() override;
    void Close(bool isDestroy, std::function<void()> onComplete = nullptr) override;
    // The back key closes the ranking, as its close button does.
    bool OnBackKey() override;

protected:
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void SetAlpha(float alpha);
    void LockInput();
    void UnlockInput();
    void Submit();
    void Refresh();
    void RefreshName();
    void RefreshMessage();
    void ReadKeyboard();
    void RefreshOnline();
    void RefreshMine();
    void RefreshTabs();
    // The status line; `key` names it in the trace (nothing when empty).
    void SetStatus(std::string_view key, std::string_view text, std::string_view reason = {});
    void PaintRow(Engine::UI::Image* image, Quillmoor::UiTextBase* rank, Quillmoor::UiTextBase* name,
                  Quillmoor::UiTextBase* score, int rankValue, std::string_view nameText, double scoreValue,
                  bool highlighted);
    void Watch(const OnlineEntry* entry);
    // Asks the platform for text input while the entry is open and shown.
    void UpdateTextInput();

    Engine::Ref<Quillmoor::UiTextBase> _title;
    Engine::Ref<Quillmoor::UiTextBase> _scoreText;
    Engine::Ref<Quillmoor::UiTextBase> _messageText;
    std::vector<Engine::Ref<Engine::UI::Image>> _rowImages;
    std::vector<Engine::Ref<Quillmoor::UiTextBase>> _rankTexts;
    std::vector<Engine::Ref<Quillmoor::UiTextBase>> _nameTexts;
    std::vector<Engine::Ref<Quillmoor::UiTextBase>> _scoreTexts;
    Engine::Ref<Quillmoor::UiTextBase> _pageText;
    Engine::Ref<Quillmoor::ButtonBase> _prevButton;
    Engine::Ref<Quillmoor::ButtonBase> _nextButton;
    Engine::Ref<Engine::RectTransform> _entryRoot;
    Engine::Ref<Quillmoor::UiTextBase> _nameText;
    Engine::Ref<Quillmoor::ButtonBase> _submitButton;
    Engine::Ref<Quillmoor::ButtonBase> _closeButton;
    Engine::Ref<Quillmoor::UiTextBase> _statusText;
    Engine::Ref<Engine::RectTransform> _tabsRoot;
    Engine::Ref<Quillmoor::ButtonBase> _allTabButton;
    Engine::Ref<Quillmoor::ButtonBase> _weekTabButton;
    Engine::Ref<Quillmoor::ButtonBase> _dayTabButton;
    std::vector<Engine::Ref<Engine::UI::Image>> _tabImages;
    std::vector<Engine::Ref<Quillmoor::ButtonBase>> _rowButtons;
    Engine::Ref<Engine::RectTransform> _mineRoot;
    std::vector<Engine::Ref<Engine::UI::Image>> _mineImages;
    std::vector<Engine::Ref<Quillmoor::UiTextBase>> _mineRankTexts;
    std::vector<Engine::Ref<Quillmoor::UiTextBase>> _mineNameTexts;
    std::vector<Engine::Ref<Quillmoor::UiTextBase>> _mineScoreTexts;
    std::vector<Engine::Ref<Quillmoor::ButtonBase>> _mineButtons;
    Engine::Ref<Quillmoor::ButtonBase> _myRowButton;

    int _board = 0;
    double _score = 0.0;
    std::string _name;
    int _nameLength = 0;
    bool _notStored = false;  // the submit found the ranking's file unwritable
    bool _wantsText = false;  // this panel turned the platform's text input on
    std::string _shownComposition;
    std::vector<LeaderboardEntry> _rows;
    int _highlightedRow = -1;
    int _page = 0;
    bool _submitted = false;
    int _heldLocks = 0;
    std::function<void()> _pendingClose;
    OnlineState _onlineState = OnlineState::Off;
    int _period = 0;
    int _onlinePage = 0;
    bool _onlineHasNext = false;
    std::vector<OnlineEntry> _onlineTop;   // as the server sent the page
    std::vector<OnlineEntry> _onlineRows;  // with the pending score
    std::vector<OnlineEntry> _mineRows;
    int _mineIndex = -1;
    int _pendingRank = 0;
    int _onlineHighlight = -1;
    bool _sent = false;  // the server accepted this screen's score

    static void DeclareFields(Engine::FieldList<LeaderboardPanel>& f);
};

}  // namespace Vornik
