// Whole games of the real program, played headless by a bot through its
// lockstep input and checked against its trace.
#include "TestNames.h"
#include "app/VornikBot.h"

using namespace VornikTest;

namespace {

// The master's first message after `event`.
std::string MessageAfter(const Bot& bot, const std::optional<Json>& event) {
    auto roushi = bot.FindAfter("roushi", *event);
    return roushi ? (*roushi)["type"].get<std::string>() : "(none)";
}

TEST(VornikPlayTest, ChoiwariJudgesEveryReleaseBonusesBadAndMissAndRetiresToTheResultAndTitle) {
    Bot bot(TempDir("choiwari"));
    ASSERT_TRUE(bot.ReachTitle());
    bot.ChooseMode("_choiwariButton");
    ASSERT_TRUE(bot.PassChoiwariTutorial());
    ASSERT_TRUE(bot.WaitForRoushi("TapSurutoHajime", 10.0));

    // Level 1 draws stacks 1, 1, 1, 1 (ten tiles, eight good, 0.1 s each)
    // and then 2, 2, ... (eight tiles, six good): each row of the judgement.
    struct Row {
        double seconds;
        int touchCount, tiles;
        bool success;
        double points;
        const char* message;
    };
    const Row rows[] = {
        {0.85, 8, 10, true, 1000, "Wasshoi"},      // exactly the good tiles
        {0.75, 7, 10, false, 500, "MouchoiOsoku"},  // the lowest good tile, worth half, left whole
        {0.95, 9, 10, false, 500, "MouchoiHayaku"}, // one red tile: minus 500
        {1.30, 10, 10, false, 0, "Yarisugi"},      // both red tiles
        {0.35, 3, 8, false, 125, "Madamada"},      // the upper three of six good tiles: 62.5 + 2 x 31.25
        {bot.dt(), 0, 8, false, 0, "ChikaraKomero"},  // released in the frame after the press
    };
    double score = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.message);
        auto chop = bot.Chop(row.seconds);
        ASSERT_TRUE(chop);
        score += row.points;
        EXPECT_EQ((*chop)["touchCount"], row.touchCount);
        EXPECT_EQ((*chop)["tiles"], row.tiles);
        EXPECT_EQ((*chop)["success"], row.success);
        EXPECT_NEAR((*chop)["points"].get<double>(), row.points, 0.01);
        EXPECT_NEAR((*chop)["score"].get<double>(), score, 0.01);
        EXPECT_EQ((*chop)["level"], 1);
        bot.RunFrames(2);
        EXPECT_EQ(MessageAfter(bot, chop), row.message);
    }
    const Json empty = bot.All("chop").back();
    bool pechin = false;
    for (const Json& sound : bot.All("sound"))
        pechin |= sound["frame"] == empty["frame"] && sound["name"] == "Pechin01";
    EXPECT_TRUE(pechin) << "the empty chop sounds";

    // A press while the next stack still slides in is too early: no chop.
    ASSERT_TRUE(bot.NextStack());
    const std::size_t early = bot.mark();
    bot.Send({{"press", "down"}});
    bot.RunFrames(1);
    bot.Send({{"press", "up"}});
    bot.RunFrames(2);
    EXPECT_TRUE(bot.WaitForRoushi("Hayasugi", 0.5));
    EXPECT_FALSE(bot.Find("chop", early));

    // Nine more successes reach the tenth of level 1: the bonus instead of a cheer.
    std::optional<Json> last;
    for (int i = 0; i < 9; ++i) {
        last = bot.ChopSuccess();
        ASSERT_TRUE(last);
        ASSERT_EQ((*last)["success"], true) << bot.Tail();
        score += 1000;
    }
    EXPECT_EQ((*last)["exp"], 10);
    bot.RunFrames(2);
    EXPECT_EQ(MessageAfter(bot, last), "Shodan");

    // Stopped at a quarter: the upper five of the ten yellow tiles.
    auto bad = bot.PlayBonus(1.0);
    ASSERT_TRUE(bad);
    EXPECT_EQ((*bad)["result"], "bad");
    EXPECT_NEAR((*bad)["fill"].get<double>(), 0.25, 0.02);
    EXPECT_NEAR((*bad)["points"].get<double>(), 5000, 0.01);
    score += 5000;
    EXPECT_TRUE(bot.WaitForRoushi("BonusBad", 1.0));

    // Level 2: the first stack still belongs to level 1 (1000 points), then
    // stacks 4 and 5 at 1500 until fifteen successes open the next bonus.
    for (int i = 0; i < 15; ++i) {
        auto chop = bot.ChopSuccess();
        ASSERT_TRUE(chop);
        ASSERT_EQ((*chop)["success"], true) << bot.Tail();
        EXPECT_EQ((*chop)["level"], 2);
        EXPECT_NEAR((*chop)["points"].get<double>(), i == 0 ? 1000 : 1500, 0.01) << "chop " << i;
        score += i == 0 ? 1000 : 1500;
    }
    // Left to fill: nothing breaks, and the game goes on at level 3.
    auto miss = bot.PlayBonus(-1);
    ASSERT_TRUE(miss);
    EXPECT_EQ((*miss)["result"], "miss");
    EXPECT_GE((*miss)["fill"].get<double>(), 1.0);
    EXPECT_EQ((*miss)["points"].get<double>(), 0.0);
    EXPECT_TRUE(bot.WaitForRoushi("BonusMiss", 2.0));
    auto after = bot.ChopSuccess();
    ASSERT_TRUE(after);
    EXPECT_EQ((*after)["level"], 3);
    score += (*after)["points"].get<double>();

    auto result = bot.Retire();
    ASSERT_TRUE(result) << bot.Tail();
    EXPECT_EQ((*result)["gameMode"], "Choiwari");
    EXPECT_EQ((*result)["score"], std::lround(score));
    EXPECT_EQ((*result)["red"], 3);
    EXPECT_EQ((*result)["yellow"], 5);
    EXPECT_EQ((*result)["black"], 0);
    EXPECT_EQ((*result)["title"], "Result.Name03") << "39,625 points lie in the band from 30,000";

    // The sheet opens after the fade. Sharing opens the share address (a
    // headless run only traces it); the end button leads back to the title.
    bot.RunSeconds(2.0);
    bot.Click("ResultPanel._twitterButton");
    auto share = bot.WaitForEvent("url", 1.0);
    ASSERT_TRUE(share);
    EXPECT_NE((*share)["url"].get<std::string>().find("/intent/tweet?text="), std::string::npos) << *share;
    EXPECT_NE((*share)["url"].get<std::string>().find("&hashtags="), std::string::npos) << *share;
    bot.Click("ResultPanel._endButton");
    EXPECT_TRUE(bot.WaitForState("MainStateTitle", 3.0)) << bot.Tail();
    EXPECT_EQ(bot.Finish(), 0) << bot.stderrText();
}

TEST(VornikPlayTest, SurvivalOpensWithBothKeysAndEndsAtTheFirstFailedChop) {
    Bot bot(TempDir("survival"));
    ASSERT_TRUE(bot.ReachTitle());
    bot.Click("TitlePanel._privacyPolicyButton");
    auto policy = bot.WaitForEvent("url", 1.0);
    ASSERT_TRUE(policy);
    const std::string address = (*policy)["url"];
    EXPECT_EQ(address.substr(address.size() - 23), "/PrivacyPolicy/top.html") << address;
    bot.Click("TitlePanel._startButton");
    // Locked: refused without the keys, and with only one of them.
    bot.Click("TitlePanel._survivalModeButton");
    EXPECT_TRUE(bot.WaitForRoushi("DontSurvival", 1.0));
    bot.Key("LeftShift", true);
    bot.RunFrames(1);
    bot.Click("TitlePanel._survivalModeButton");
    EXPECT_TRUE(bot.WaitForRoushi("DontSurvival", 1.0));
    EXPECT_EQ(bot.All("state").back()["name"], "MainStateTitle") << "still on the title";

    bot.Key("LeftControl", true);
    bot.RunFrames(1);
    bot.Click("TitlePanel._survivalModeButton");
    ASSERT_TRUE(bot.WaitForState("MainStateTutorial", 2.0));
    bot.Key("LeftShift", false);
    bot.Key("LeftControl", false);
    bot.RunSeconds(0.5);
    bot.Click("TalkPanel._skipButton");
    ASSERT_TRUE(bot.WaitForState("MainStatePlaying", 3.0)) << "skipping the Survival talk starts the game";
    ASSERT_TRUE(bot.WaitForRoushi("TapSurutoHajime", 10.0));

    for (int i = 0; i < 2; ++i) {
        auto chop = bot.ChopSuccess();
        ASSERT_TRUE(chop);
        EXPECT_EQ((*chop)["success"], true);
        EXPECT_EQ((*chop)["points"].get<double>(), 0.0) << "tiles are worth nothing in Survival";
        bot.RunFrames(2);
        EXPECT_EQ(MessageAfter(bot, chop), "Wasshoi");
    }
    // Released a tile early: the game ends at once, the master only calls time.
    auto stack = bot.NextStack();
    ASSERT_TRUE(stack);
    auto failed = bot.Chop(Bot::GoodTime(*stack) - 0.05);
    ASSERT_TRUE(failed);
    EXPECT_EQ((*failed)["success"], false);
    bot.RunFrames(2);
    EXPECT_EQ(MessageAfter(bot, failed), "Sokomade");
    bot.RunSeconds(1.0);
    bot.Click("TalkPanel._skipButton");
    auto result = bot.WaitForEvent("result", 5.0);
    ASSERT_TRUE(result) << bot.Tail();
    EXPECT_EQ((*result)["gameMode"], "Survival");
    EXPECT_EQ((*result)["score"], 2);
    EXPECT_EQ(bot.Finish(), 0) << bot.stderrText();
}

// Perfect play through a whole timed game: every chop a success, every bonus
// good. The clock ends it; a score above 349,999 unlocks Survival, and the
// unlock is still there when the program starts again.
TEST(VornikPlayTest, ATimeAttackGameEndsByTheClockAndItsUnlockSurvivesARestart) {
    const std::string saves = TempDir("timeattack");
    {
        Bot bot(saves, 3);
        ASSERT_TRUE(bot.ReachTitle());
        bot.ChooseMode("_normalButton");
        ASSERT_TRUE(bot.WaitForState("MainStatePlaying", 2.0)) << "the timed game has no tutorial";
        ASSERT_TRUE(bot.WaitForRoushi("TapSurutoHajime", 10.0));

        int bonuses = 0;
        // Until the clock ends the game: the master calls time and no stack comes.
        auto timeCalled = [&] { return bot.MasterSaid("Sokomade"); };
        while (!timeCalled()) {
            auto chop = bot.ChopSuccess(false);
            if (!chop) break;
            ASSERT_EQ((*chop)["success"], true) << bot.Tail();
            bot.RunFrames(2);
            if (MessageAfter(bot, chop) != "Shodan") continue;
            auto bonus = bot.PlayBonus(1.84);
            ASSERT_TRUE(bonus);
            EXPECT_EQ((*bonus)["result"], "good");
            EXPECT_NEAR((*bonus)["fill"].get<double>(), 0.846, 0.01);
            if (bonuses++ == 0) {
                EXPECT_NEAR((*bonus)["points"].get<double>(), 10000, 0.01) << "ten yellow tiles at 1000";
            }
        }
        ASSERT_TRUE(timeCalled()) << "the clock ended the game\n" << bot.Tail();
        EXPECT_GE(bonuses, 4);
        bot.RunSeconds(1.0);
        bot.Click("TalkPanel._skipButton");
        auto result = bot.WaitForEvent("result", 5.0);
        ASSERT_TRUE(result) << bot.Tail();
        EXPECT_EQ((*result)["gameMode"], "TimeAttack");
        // A chop cut short by the clock still counts the tiles it broke.
        EXPECT_GE((*result)["score"].get<double>(), std::round(bot.All("chop").back()["score"].get<double>()));
        ASSERT_GT((*result)["score"].get<long>(), 349999) << "perfect play should unlock Survival";
        EXPECT_EQ((*result)["title"], "Result.Name11");
        auto unlock = bot.WaitFor(
            [](const Json& e) { return e["event"] == "save" && e["key"] == "isOpenSurvival" && e["value"] == true; },
            1.0, 0, "stored unlock");
        EXPECT_TRUE(unlock);
        EXPECT_EQ(bot.Finish(), 0) << bot.stderrText();
    }
    // Started again on the same save data: Survival opens without any key.
    Bot bot(saves, 4);
    ASSERT_TRUE(bot.ReachTitle());
    bot.ChooseMode("_survivalModeButton");
    EXPECT_TRUE(bot.WaitForState("MainStateTutorial", 2.0));
    EXPECT_FALSE(bot.Find("roushi"));
    EXPECT_EQ(bot.Finish(), 0) << bot.stderrText();
}

}  // namespace

namespace {

// Perfect play: every chop breaks exactly the good tiles and every bonus is
// stopped inside its marks, from level 1 into the random stacks of level 5,
// whose deepest tiles carry the smallest shares. The game is retired before
// the clock can cut a chop short, so every point is in a chop or bonus line.
class VornikPerfectGameTest : public ::testing::TestWithParam<unsigned> {};

bool Whole(const Json& number) {
    const double v = number.get<double>();
    return v == std::round(v);
}

TEST_P(VornikPerfectGameTest, ScoresAreWholeAndTheResultIsTheSumOfEveryChopAndBonus) {
    Bot bot(TempDir("perfect"), GetParam());
    ASSERT_TRUE(bot.ReachTitle());
    bot.ChooseMode("_normalButton");
    ASSERT_TRUE(bot.WaitForRoushi("TapSurutoHajime", 10.0));

    double sum = 0.0;
    long firstChop = -1;
    int levelFive = 0;
    // The clock stands still during bonuses, so 120 s of frames since the
    // first chop leave it at least 10 s from running out.
    while (firstChop < 0 || (bot.frame() - firstChop) * bot.dt() < 120.0) {
        auto chop = bot.ChopSuccess();
        ASSERT_TRUE(chop) << bot.Tail();
        if (firstChop < 0) firstChop = (*chop)["frame"].get<long>();
        ASSERT_EQ((*chop)["success"], true) << bot.Tail();
        EXPECT_TRUE(Whole((*chop)["points"])) << *chop;
        sum += (*chop)["points"].get<double>();
        EXPECT_EQ((*chop)["score"].get<double>(), sum) << *chop;
        levelFive += (*chop)["level"] == 5;
        bot.RunFrames(2);
        if (MessageAfter(bot, chop) != "Shodan") continue;
        auto bonus = bot.PlayBonus(1.84);
        ASSERT_TRUE(bonus) << bot.Tail();
        ASSERT_EQ((*bonus)["result"], "good");
        EXPECT_TRUE(Whole((*bonus)["points"])) << *bonus;
        sum += (*bonus)["points"].get<double>();
    }
    EXPECT_GT(levelFive, 0) << "perfect play reaches the last level";
    auto result = bot.Retire();
    ASSERT_TRUE(result) << bot.Tail();
    EXPECT_EQ((*result)["score"].get<double>(), sum);
    EXPECT_EQ(bot.Finish(), 0) << bot.stderrText();
}

INSTANTIATE_TEST_SUITE_P(Seeds, VornikPerfectGameTest, ::testing::Values(3u, 5u, 8u, 13u), TestNames::ByValue());

}  // namespace
