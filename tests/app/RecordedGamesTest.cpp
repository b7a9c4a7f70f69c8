// Records the whole games in tests/data/replays/ that CI plays with every
// build (gcc and clang, each optimisation level) to compare their traces byte
// for byte. The bot plays in lockstep; what it sent becomes a timed replay
// file, and the recording only counts when a replay of that file gives the
// lockstep trace again.
//
// Disabled: run them by hand when the game's rules change so much that a
// recorded game no longer plays out (the comparison then says so):
//   build/release/tests/test_app --gtest_also_run_disabled_tests --gtest_filter='RecordedGames.*'
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/VornikBot.h"

using namespace VornikTest;

namespace {

// Every recorded game uses this seed; tests/app/compare-traces.sh passes it.
constexpr unsigned kSeed = 7;

// Plays chops until the clock (or a failed Survival chop) ends the game.
// `chop(n)` gives the seconds of the n-th chop for its stack, `bonus(n)` when
// the n-th bonus gauge is stopped (negative: never).
void PlayUntilTheEnd(Bot& bot, const std::function<double(int, const Json&)>& chop,
                     const std::function<double(int)>& bonus, int maxChops = 100000) {
    int chops = 0, bonuses = 0;
    while (!bot.MasterSaid("Sokomade") && chops < maxChops) {
        auto stack = bot.NextStack(false);
        if (!stack) break;
        auto line = bot.Chop(chop(chops++, *stack), false);
        if (!line) break;
        bot.RunFrames(2);
        if (auto said = bot.FindAfter("roushi", *line); said && (*said)["type"] == "Shodan") {
            ASSERT_TRUE(bot.PlayBonus(bonus(bonuses++)));
        }
    }
}

// From the master calling time to the result sheet, then back to the title.
void FinishAtTheResult(Bot& bot) {
    ASSERT_TRUE(bot.WaitForRoushi("Sokomade", 3.0)) << bot.Tail();
    bot.RunSeconds(1.0);
    bot.Click("TalkPanel._skipButton");
    ASSERT_TRUE(bot.WaitForEvent("result", 5.0)) << bot.Tail();
    bot.RunSeconds(2.0);
    bot.Click("ResultPanel._twitterButton");
    bot.Click("ResultPanel._endButton");
    ASSERT_TRUE(bot.WaitForState("MainStateTitle", 3.0)) << bot.Tail();
    bot.RunSeconds(1.0);
}

// Writes the bot's commands as tests/data/replays/<name>.jsonl and checks
// that a replay of the file traces exactly what the lockstep game did.
void SaveAndCheck(Bot& bot, const std::string& name) {
    ASSERT_EQ(bot.Finish(), 0) << bot.stderrText();
    const std::string path = std::string(VORNIK_SOURCE_DIR) + "/tests/data/replays/" + name + ".jsonl";
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    {
        std::ofstream out(path);
        for (const Json& line : bot.recorded()) out << line.dump() << "\n";
    }
    const std::string dir = TempDir("check-" + name);
    ProgramResult run = RunProgram("--headless --seed " + std::to_string(kSeed) + " --replay " + path + " --trace " +
                                       dir + "/trace.jsonl --save-dir " + dir + "/saves",
                                   dir);
    ASSERT_EQ(run.code, 0) << run.output;
    std::vector<Json> replayed = ReadTrace(dir + "/trace.jsonl");
    ASSERT_EQ(replayed.size(), bot.events().size());
    for (std::size_t i = 0; i < replayed.size(); ++i) ASSERT_EQ(replayed[i], bot.events()[i]) << "trace line " << i;
}

// Stack n of a game: mostly exact chops, every seventh a little late, every
// eleventh a little early, so the master gives all his common answers. A press
// lasts a few frames at least: one released in the frame it came is no chop.
double MixedChop(int n, const Json& stack) {
    const double good = Bot::GoodTime(stack);
    if (n % 11 == 5) return std::max(good - 0.1, 0.05);
    if (n % 7 == 3) return good + 0.1;
    return good + 0.05;
}

TEST(RecordedGames, DISABLED_Choiwari) {
    Bot bot(TempDir("rec-choiwari"), kSeed);
    ASSERT_TRUE(bot.ReachTitle());
    bot.ChooseMode("_choiwariButton");
    ASSERT_TRUE(bot.PassChoiwariTutorial());
    ASSERT_TRUE(bot.WaitForRoushi("TapSurutoHajime", 10.0));
    PlayUntilTheEnd(bot, MixedChop, [](int) { return 1.84; });
    ASSERT_FALSE(bot.All("shodan").empty()) << "the game reached a bonus";
    FinishAtTheResult(bot);
    SaveAndCheck(bot, "choiwari");
}

TEST(RecordedGames, DISABLED_TimeAttackWithEveryBonusResult) {
    Bot bot(TempDir("rec-timeattack"), kSeed);
    ASSERT_TRUE(bot.ReachTitle());
    bot.Click("TitlePanel._startButton");
    bot.Click("TitlePanel._normalButton");
    ASSERT_TRUE(bot.WaitForState("MainStatePlaying", 2.0));
    ASSERT_TRUE(bot.WaitForRoushi("TapSurutoHajime", 10.0));
    // Good, bad (a quarter), missed, then good again.
    const double stops[] = {1.84, 1.0, -1.0};
    PlayUntilTheEnd(
        bot, [](int, const Json& stack) { return Bot::GoodTime(stack) + 0.05; },
        [&](int n) { return n < 3 ? stops[n] : 1.84; });
    ASSERT_GE(bot.All("shodan").size(), 4u);
    FinishAtTheResult(bot);
    SaveAndCheck(bot, "timeattack");
}

TEST(RecordedGames, DISABLED_LongSurvival) {
    Bot bot(TempDir("rec-survival"), kSeed);
    ASSERT_TRUE(bot.ReachTitle());
    bot.Click("TitlePanel._startButton");
    bot.Key("LeftShift", true);
    bot.Key("LeftControl", true);
    bot.RunFrames(1);
    bot.Click("TitlePanel._survivalModeButton");
    ASSERT_TRUE(bot.WaitForState("MainStateTutorial", 2.0));
    bot.Key("LeftShift", false);
    bot.Key("LeftControl", false);
    bot.RunSeconds(0.5);
    bot.Click("TalkPanel._skipButton");
    ASSERT_TRUE(bot.WaitForState("MainStatePlaying", 3.0));
    ASSERT_TRUE(bot.WaitForRoushi("TapSurutoHajime", 10.0));
    // 150 exact chops, then one released a tile early ends the game.
    constexpr int kSuccesses = 150;
    PlayUntilTheEnd(
        bot,
        [](int n, const Json& stack) { return Bot::GoodTime(stack) + (n < kSuccesses ? 0.05 : -0.05); },
        [](int n) { return n % 2 == 0 ? 1.84 : 1.0; }, kSuccesses + 1);
    ASSERT_EQ(bot.All("chop").size(), static_cast<std::size_t>(kSuccesses + 1));
    FinishAtTheResult(bot);
    SaveAndCheck(bot, "survival-long");
}

}  // namespace
