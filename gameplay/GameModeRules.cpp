#include "gameplay/GameModeRules.h"

#include <iterator>
#include <stdexcept>
#include <string>

namespace Vornik {

namespace {

using Stacks = GameModeRules::Stacks;
using Hud = GameModeRules::Hud;
using Score = GameModeRules::Score;

constexpr TalkType kIntroduction[] = {TalkType::Start1, TalkType::Start2, TalkType::Start3};
constexpr TalkType kSurvivalIntroduction[] = {TalkType::StartSurvival};

// One row per mode, in the enumeration's order.
constexpr GameModeRules kRules[] = {
    {.mode = GameMode::Choiwari,
     .timeLimit = 60.0f,
     .bgm = "audiostock_831147",
     .bgmLoops = false,
     .stacks = Stacks::ByLevel,
     .endsOnFailedChop = false,
     .leaderboardBoard = 2,
     .leaderboardTitleKey = "Leaderboard.Choiwari",
     .shareTextKey = "Result.TwitterMessage1",
     .hud = Hud::TimeAndLevel,
     .score = Score::Points,
     .tutorial = kIntroduction,
     .titleButton = "SafeArea/ModeSelect/ChoiwariButton",
     .needsUnlock = false},
    {.mode = GameMode::TimeAttack,
     .timeLimit = 130.0f,
     .bgm = "audiostock_831147",
     .bgmLoops = false,
     .stacks = Stacks::ByLevel,
     .endsOnFailedChop = false,
     .leaderboardBoard = 0,
     .leaderboardTitleKey = "Leaderboard.TimeAttack",
     .shareTextKey = "Result.TwitterMessage2",
     .hud = Hud::TimeAndLevel,
     .score = Score::Points,
     .tutorial = {},
     .titleButton = "SafeArea/ModeSelect/NormalButton",
     .needsUnlock = false},
    {.mode = GameMode::Survival,
     .timeLimit = 0.0f,
     .bgm = "Wind01",
     .bgmLoops = true,
     .stacks = Stacks::Random,
     .endsOnFailedChop = true,
     .leaderboardBoard = 1,
     .leaderboardTitleKey = "Leaderboard.Survival",
     .shareTextKey = "Result.TwitterMessage3",
     .hud = Hud::SuccessCount,
     .score = Score::Successes,
     .tutorial = kSurvivalIntroduction,
     .titleButton = "SafeArea/ModeSelect/SurvivalModeButton",
     .needsUnlock = true},
};

// Each mode keeps its scores on a board of its own.
constexpr bool BoardsAreDistinct() {
    for (std::size_t a = 0; a < std::size(kRules); ++a) {
        if (kRules[a].leaderboardBoard < 0) return false;
        for (std::size_t b = a + 1; b < std::size(kRules); ++b)
            if (kRules[a].leaderboardBoard == kRules[b].leaderboardBoard) return false;
    }
    return true;
}
static_assert(BoardsAreDistinct(), "every game mode needs a leaderboard board of its own");

// The row of M, checked while compiling: a mode added to the enumeration and
// to the switch below without its row in kRules does not build.
template <GameMode M> constexpr const GameModeRules& Row() {
    constexpr auto index = static_cast<std::size_t>(M);
    static_assert(index < std::size(kRules) && kRules[index].mode == M,
                  "every game mode needs its row in kRules, in the enumeration's order");
    return kRules[index];
}

}  // namespace

std::span<const GameModeRules> GameModeRules::All() { return kRules; }

const GameModeRules* GameModeRules::OfBoard(int board) {
    for (const GameModeRules& rules : kRules)
        if (rules.leaderboardBoard == board) return &rules;
    return nullptr;
}

const GameModeRules& GameModeRules::Of(GameMode mode) {
    // Every mode listed and no default, so that the compiler names a mode
    // that is missing here.
    switch (mode) {
        case GameMode::Choiwari: return Row<GameMode::Choiwari>();
        case GameMode::TimeAttack: return Row<GameMode::TimeAttack>();
        case GameMode::Survival: return Row<GameMode::Survival>();
    }
    throw std::invalid_argument("unknown game mode " + std::to_string(static_cast<int>(mode)));
}

}  // namespace Vornik
