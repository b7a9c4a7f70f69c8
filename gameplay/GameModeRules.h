#pragma once
#include <span>

#include "gameplay/GameMode.h"
#include "screens/TalkType.h"

namespace Vornik {

// Everything that tells one kind of game from another, as one row per mode.
// The play, tutorial, title and result states read their mode's row instead
// of asking which mode it is, so a new mode is a new row plus its content
// (its title button, texts and music).
struct GameModeRules {
    // Where the next stack comes from.
    enum class Stacks {
        // The current level's list of sets, in order, then any of them; enough
        // successes open the Shodan bonus and the next level.
        ByLevel,
        // Any set of the whole table; no levels and no bonus.
        Random,
    };
    // Which header and footer the in-game interface shows.
    enum class Hud {
        // The remaining time, the level's name and its progress.
        TimeAndLevel,
        // The number of successful chops.
        SuccessCount,
    };
    // What the result counts, shows and shares.
    enum class Score {
        // The points of the broken tiles, with the tiles by colour and a title.
        Points,
        // The successful chops.
        Successes,
    };

    GameMode mode;
    // Seconds on the clock; 0 for a game without one.
    float timeLimit;
    // The music from the first chop on.
    const char* bgm;
    bool bgmLoops;
    Stacks stacks;
    // A chop that does not break exactly the stack's white tiles ends the game.
    bool endsOnFailedChop;
    // The leaderboard's board for this mode's scores (stored under this
    // number, so a mode keeps its number), and the text key of its title.
    int leaderboardBoard;
    const char* leaderboardTitleKey;
    // The text key of the share message's format.
    const char* shareTextKey;
    Hud hud;
    Score score;
    // The master's talks before the game, in order; none: the game starts
    // straight from the title.
    std::span<const TalkType> tutorial;
    // The mode's button in the title panel's mode menu, as a path from the panel.
    const char* titleButton;
    // Locked (greyed; pressing it has the master explain) until a game has
    // scored enough to open it.
    bool needsUnlock;

    bool HasClock() const { return timeLimit > 0.0f; }

    // The row of `mode`; std::invalid_argument for a value that is no mode.
    static const GameModeRules& Of(GameMode mode);
    // Every row, in the enumeration's order.
    static std::span<const GameModeRules> All();
    // The row whose scores go to `board`; nullptr when no mode uses it.
    static const GameModeRules* OfBoard(int board);
};

}  // namespace Vornik
