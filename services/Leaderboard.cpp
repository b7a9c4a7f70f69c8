#include "services/Leaderboard.h"

#include <stdexcept>

#include "core/GlobalDataManager.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "gameplay/GameModeRules.h"
#include "engine/text/Unicode.h"
#include "screens/LeaderboardPanel.h"
#include "ui/UIManager.h"

namespace Vornik {

namespace {

// Letters and digits of any script only, at most the panel's length in
// characters: the same rule as the name entry, so a name from an older save
// or a tool cannot smuggle in more.
std::string CleanName(const std::string& name) {
    std::string clean;
    int length = 0;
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
    _store.reset();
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
    panel->onSubmit = [this, board, score](const std::string& name) {
        std::int64_t id = Submit(board, name, score);
        if (LeaderboardPanel* shown = _panel.get()) shown->ShowSubmitted(Entries(board), id);
    };
    panel->Open();
}

}  // namespace Vornik
