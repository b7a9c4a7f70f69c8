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
#include "ui/PanelBase.h"
#include "engine/ui/Image.h"
#include "ui/ButtonBase.h"
#include "ui/UiTextBase.h"

namespace Vornik {

// The ranking screen of the leaderboard component, on the dialog layer over
// the game: one board's best 100 in pages of ten rows (rank, name, score),
// the player's new score highlighted at the place it would take, a name
// entry, a submit button and a close button. The name is typed through the
// platform's text input (a phone's on-screen keyboard, an input method's
// composition): letters and digits of any script, at most kMaxNameLength
// characters. The panel only reports the submit; the component stores.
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

    static void DeclareFields(Engine::FieldList<LeaderboardPanel>& f);
};

}  // namespace Vornik
