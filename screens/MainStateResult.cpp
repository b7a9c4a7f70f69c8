/*
 * Runs the result screen after a game: it grades the score, saves what the game earned, shows the
 * result panel and answers its buttons. OnEnter does nearly all the work in order, deriving the
 * grade name, storing the survival unlock and the mode's best, then filling the panel and opening
 * it through the fade. The score, tile counts and mode must therefore be set before the state is
 * entered. Differences between modes come from GameModeRules, which picks the score kind, the
 * ranking board and the share text. Buttons either open an address or the ranking, or close the
 * panel and then change state.
 */
#include "screens/MainStateResult.h"

#include <cstdio>
#include <stdexcept>

#include "core/GlobalDataManager.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/render/Camera.h"
#include "gameplay/GameModeRules.h"
#include "gameplay/MainStatePlaying.h"
#include "screens/MainStateTitle.h"
#include "screens/ResultPanel.h"
#include "services/Leaderboard.h"
#include "services/LinkSettings.h"
#include "services/SoundManager.h"
#include "services/SystemUtility.h"
#include "ui/CompositeFormat.h"
#include "ui/FadePanel.h"
#include "ui/TextData.h"
#include "ui/UIManager.h"

namespace Vornik {

namespace {

// The bound is inclusive and no lower bound is stored: a band starts just above the one before it,
// so the table must stay in ascending order.
struct GradeBand {
    int maxScore;
    const char* key;
};

// The first band whose bound is not below the score gives the title; the
// first bound is 199, not 19,999.
constexpr GradeBand kGradeBands[] = {
    {199, "Result.Name01"},    {29999, "Result.Name02"},  {59999, "Result.Name03"},  {79999, "Result.Name04"},
    {99999, "Result.Name05"},  {149999, "Result.Name06"}, {199999, "Result.Name07"}, {249999, "Result.Name08"},
    {299999, "Result.Name09"}, {349999, "Result.Name10"},
};
// Used for scores above the last bound, from 350000 up.
constexpr const char* kTopGradeKey = "Result.Name11";

const char* ModeName(GameMode mode) {
    for (const auto& entry : EngineEnumNames(mode))
        if (entry.value == mode) return entry.name.data();
    return "?";
}

// Holds '%' and '+' as well, since UrlEncode writes both itself: a literal plus left as it is
// would read as a space.
bool IsReserved(unsigned char c) {
    for (char r : std::string_view("@&;:<>=?'/\\!#%+$,{}|^[]\"`"))
        if (static_cast<unsigned char>(r) == c) return true;
    return false;
}

// A damaged text table must not end the game when a button is pressed.
template <class... Args> std::string FormatText(const char* key, const Args&... args) {
    // Only std::invalid_argument is caught; the text then comes back with its placeholders
    // unfilled, and the log names the key.
    const std::string& format = Quillmoor::TextData::Get(key);
    try {
        return Quillmoor::CompositeFormat::Format(format, args...);
    } catch (const std::invalid_argument& e) {
        Engine::Log::Error("Malformed text format of {}: {}", key, e.what());
        return format;
    }
}

}  // namespace

// A linear search that stops at the first match: 199 gives Result.Name01, 200 gives Result.Name02.
// A negative score also lands in the first band.
const char* MainStateResult::GradeKey(int score) {
    for (const auto& band : kGradeBands)
        if (score <= band.maxScore) return band.key;
    return kTopGradeKey;
}

int MainStateResult::BoardOf(GameMode mode) { return GameModeRules::Of(mode).leaderboardBoard; }

const char* MainStateResult::TwitterMessageKey(GameMode mode) { return GameModeRules::Of(mode).shareTextKey; }

// Form-style encoding byte by byte, so a UTF-8 character becomes several escapes: "a b&é" gives
// "a+b%26%c3%a9".
std::string MainStateResult::UrlEncode(std::string_view text) {
    std::string out;
    // Worst case: each byte turns into a three-character escape.
    out.reserve(text.size() * 3);
    for (char ch : text) {
        // Without the unsigned cast, a byte above 127 could be negative where char is signed, and
        // %02x would print it sign-extended to more than two digits.
        auto c = static_cast<unsigned char>(ch);
        if (c == ' ') {
            out += '+';
        } else if (c < 32 || c > 126 || IsReserved(c)) {
            // Room for '%', two hex digits and the terminating zero.
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02x", c);
            out += hex;
        } else {
            out += ch;
        }
    }
    return out;
}

std::string MainStateResult::StoreUrl() {
    return Quillmoor::LinkSettings::Current().storeUrl() + kStoreDetailsPath + kAppId;
}

std::string MainStateResult::QuillmoorUrl() {
    // Every value put into the address is encoded: the id comes from a settings file.
    return Quillmoor::LinkSettings::Current().storeUrl() + kStoreDeveloperPath +
           UrlEncode(Quillmoor::LinkSettings::Current().developerId()) +
           "&hl=" + UrlEncode(Quillmoor::TextData::GetCurrentLanguageString());
}

// Needs _gradeName, which OnEnter sets. The message and the store address are joined by a newline
// and encoded as one value, so the separators inside that address do not end the text parameter.
std::string MainStateResult::TwitterUrl() const {
    const char* key = TwitterMessageKey(_gameMode);
    std::string title = _gradeName;
    // Works on a copy: the panel is given the name with its line breaks, while the shared sentence
    // needs it on one line.
    std::erase(title, '\n');
    std::string message;
    // The arguments must match the placeholders of the mode's text: the score alone for Successes;
    // tile total, score and title, in that order, for Points. A new score kind needs a case here
    // and in OnEnter, or the message stays empty.
    switch (GameModeRules::Of(_gameMode).score) {
        case GameModeRules::Score::Successes: message = FormatText(key, _score); break;
        case GameModeRules::Score::Points: {
            int total = _blueKawaraCount + _redKawaraCount + _blackKawaraCount + _yellowKawaraCount;
            message = FormatText(key, total, _score, title);
            break;
        }
    }
    std::string body = message + "\n" + StoreUrl();
    const std::string& hashtag = Quillmoor::TextData::Get("Result.TwitterHashTag");
    return Quillmoor::LinkSettings::Current().shareUrl() + kShareIntentPath + "?text=" + UrlEncode(body) +
           "&hashtags=" + UrlEncode(hashtag);
}

void MainStateResult::OnEnter() {
    StateBehavior<Main>::OnEnter();
    auto* ui = Quillmoor::UIManager::instance();
    _panel = ui ? ui->CreatePanel<ResultPanel>(Quillmoor::CanvasType::Main) : nullptr;

    const char* gradeKey = GradeKey(_score);
    _gradeName = Quillmoor::TextData::Get(gradeKey);
    // Strictly above the threshold, and checked in whichever mode was played. The owner's flag
    // serves the running game, the saved one later starts.
    if (_score > kOpenSurvivalScore) {
        if (Main* owner = Owner()) owner->SetIsOpenSurvival(true);
        // Stored at once, so that closing the application on this screen keeps it.
        if (auto* data = Quillmoor::GlobalDataManager::instance()) {
            data->SetBool(Main::kIsOpenSurvivalKey, true);
            data->Save();
        }
    }

    // The best of the mode, stored at once like the unlock.
    _isNewBest = false;
    // The old best is compared before it is overwritten, and an equal score does not count as a
    // new best. Without the data manager nothing is stored and _isNewBest stays false.
    if (auto* data = Quillmoor::GlobalDataManager::instance(); data && _score > Main::BestScore(_gameMode)) {
        data->SetInt(Main::BestScoreKey(_gameMode), _score);
        data->Save();
        _isNewBest = true;
    }

    // The title is traced as its text key, so the line does not change with the language.
    if (Engine::Trace::enabled())
        Engine::Trace::Emit("result", {{"gameMode", ModeName(_gameMode)},
                                       {"score", _score},
                                       {"blue", _blueKawaraCount},
                                       {"red", _redKawaraCount},
                                       {"black", _blackKawaraCount},
                                       {"yellow", _yellowKawaraCount},
                                       {"title", gradeKey}});
    // A line of its own: a best depends on this device's save data, which a
    // replay of the same game elsewhere (the leaderboard's verifier) has not,
    // and the result line is compared between the two.
    if (Engine::Trace::enabled())
        Engine::Trace::Emit("best", {{"gameMode", ModeName(_gameMode)}, {"newBest", _isNewBest}});

    // The handlers are set before the panel is opened below. They capture this state, and OnExit
    // destroys the panel if it is still there.
    if (ResultPanel* panel = _panel.get()) {
        switch (GameModeRules::Of(_gameMode).score) {
            case GameModeRules::Score::Successes: panel->SetupTimeSurvival(_score); break;
            case GameModeRules::Score::Points:
                panel->SetupTimeAttack(_score, _blueKawaraCount, _redKawaraCount, _blackKawaraCount,
                                       _yellowKawaraCount, _gradeName);
                break;
        }
        panel->onClickEnd = [this] { OnClickEnd(); };
        panel->onClickRanking = [this] { OnClickRanking(); };
        panel->onClickTwitter = [this] { OnClickTwitter(); };
        panel->onClickQuillmoor = [this] { OnClickQuillmoor(); };
        panel->onClickRetry = [this] { OnClickRetry(); };
        panel->SetNewBest(_isNewBest);
    }

    Main* owner = Owner();
    if (Engine::Camera* camera = owner ? owner->mainCamera() : nullptr) {
        camera->transform()->SetPosition({0.0f, 3.0f, 15.0f});
        camera->transform()->SetEulerAngles({0.0f, 180.0f, 0.0f});
        camera->SetFieldOfView(60.0f);
    }

    if (auto* sound = Quillmoor::SoundManager::instance()) sound->PlaySE(kResultSe);

    // Looks the panel up again when it runs, since the fade may call it later, when the panel
    // could be gone. With no fade panel it runs at once.
    auto openPanel = [this] {
        if (ResultPanel* panel = _panel.get()) panel->Open();
    };
    if (Quillmoor::FadePanel* fade = owner ? owner->fadePanel() : nullptr)
        fade->FadeIn(kFadeInDuration, Engine::Color(1.0f, 1.0f, 1.0f, 1.0f), openPanel);
    else
        openPanel();
}

// The state changes in the close callback, so the panel finishes closing first; with no panel it
// changes directly.
void MainStateResult::OnClickEnd() {
    if (ResultPanel* panel = _panel.get())
        panel->Close(true, [this] { End(); });
    else
        End();
}

void MainStateResult::OnClickRetry() {
    if (ResultPanel* panel = _panel.get())
        panel->Close(true, [this] { Retry(); });
    else
        Retry();
}

void MainStateResult::Retry() {
    // Copied to a local so that the lambda carries the mode by value and need not read this state
    // while it is being replaced.
    const GameMode mode = _gameMode;
    if (Main* owner = Owner())
        owner->SetState<MainStatePlaying>([mode](MainStatePlaying* next) { next->SetGameMode(mode); });
}

void MainStateResult::End() {
    if (Main* owner = Owner()) owner->SetState<MainStateTitle>();
}

// Leaves the state as it is: the ranking is shown from the result screen, on the board of the mode
// just played.
void MainStateResult::OnClickRanking() {
    int board = BoardOf(_gameMode);
    if (Leaderboard* leaderboard = Leaderboard::GetOrCreate())
        leaderboard->SendScoreAndShow(static_cast<double>(_score), board);
}

void MainStateResult::OnClickTwitter() { Quillmoor::SystemUtility::OpenURL(TwitterUrl()); }

void MainStateResult::OnClickQuillmoor() { Quillmoor::SystemUtility::OpenURL(QuillmoorUrl()); }

// Covers leaving by a way other than the panel's own close; the base class is left last, mirroring
// OnEnter.
void MainStateResult::OnExit() {
    if (ResultPanel* panel = _panel.get())
        if (auto* ui = Quillmoor::UIManager::instance()) ui->DestroyPanel(panel);
    _panel = nullptr;
    StateBehavior<Main>::OnExit();
}

}  // namespace Vornik
