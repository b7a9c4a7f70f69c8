// What a phone asks of the game, played headless through the lockstep input:
// the focus going and coming back, the back key, playing again from the
// result, the best score, vibration and a name typed as text.
#include "app/VornikBot.h"

using namespace VornikTest;

namespace {

// The back key: Escape pressed and released over two frames.
void Back(Bot& bot) {
    bot.Key("Escape", true);
    bot.RunFrames(1);
    bot.Key("Escape", false);
    bot.RunSeconds(0.3);
}

std::optional<Json> WaitForPause(Bot& bot, bool paused, std::size_t from, const std::string& reason) {
    return bot.WaitFor(
        [&](const Json& e) { return e["event"] == "pause" && e["paused"] == paused && e["reason"] == reason; }, 2.0,
        from, std::string(paused ? "pause" : "resume") + " (" + reason + ")");
}

TEST(VornikPhoneTest, TheFocusAndTheBackKeyPauseTheGameUntilThePlayerResumesOrLeaves) {
    Bot bot(TempDir("pause"));
    ASSERT_TRUE(bot.ReachTitle());
    bot.Click("TitlePanel._startButton");
    bot.Click("TitlePanel._normalButton");
    ASSERT_TRUE(bot.WaitForRoushi("TapSurutoHajime", 10.0));
    ASSERT_TRUE(bot.ChopSuccess());

    // The window goes to the background for five seconds: the game's clock
    // stands the whole time, and stays paused behind the sheet on return.
    std::size_t mark = bot.mark();
    bot.Send({{"focus", false}});
    auto paused = WaitForPause(bot, true, mark, "focus");
    ASSERT_TRUE(paused);
    bot.RunSeconds(5.0);
    bot.Send({{"focus", true}});
    bot.RunSeconds(1.0);
    EXPECT_FALSE(bot.Find("pause", (*paused)["_index"].get<std::size_t>() + 1)) << "the game waits for the player";
    EXPECT_FALSE(bot.Find("chop", mark));
    bot.Click("PausePanel._resumeButton");
    auto resumed = WaitForPause(bot, false, mark, "resume");
    ASSERT_TRUE(resumed);
    EXPECT_DOUBLE_EQ((*resumed)["gameTime"].get<double>(), (*paused)["gameTime"].get<double>());
    EXPECT_GE((*resumed)["t"].get<double>() - (*paused)["t"].get<double>(), 6.0);
    ASSERT_TRUE(bot.ChopSuccess()) << "the game goes on";

    // The back key pauses, and on the pause sheet resumes.
    mark = bot.mark();
    Back(bot);
    ASSERT_TRUE(WaitForPause(bot, true, mark, "back"));
    Back(bot);
    ASSERT_TRUE(WaitForPause(bot, false, mark, "resume"));

    // Paused again, the sheet's other button leaves for the title, without a result.
    mark = bot.mark();
    Back(bot);
    ASSERT_TRUE(WaitForPause(bot, true, mark, "back"));
    bot.Click("PausePanel._titleButton");
    ASSERT_TRUE(bot.WaitForState("MainStateTitle", 3.0));
    EXPECT_FALSE(bot.Find("result", mark));
    bot.RunSeconds(1.0);

    // On the title the focus going pauses nothing for good: the clock runs on
    // once it is back, with no sheet to dismiss.
    mark = bot.mark();
    bot.Send({{"focus", false}});
    bot.RunSeconds(1.0);
    bot.Send({{"focus", true}});
    bot.RunSeconds(0.5);
    ASSERT_TRUE(WaitForPause(bot, true, mark, "focus"));
    ASSERT_TRUE(WaitForPause(bot, false, mark, "focus"));

    // The back key on the top menu asks first: back again answers no, the
    // dialog's yes quits.
    Back(bot);
    bot.Click("DialogPanel._leftButton");
    bot.RunSeconds(0.5);
    Back(bot);
    bot.Send({{"click", "DialogPanel._rightButton"}});
    bot.Send({{"run", 1.0}});
    EXPECT_EQ(bot.Finish(false), 0);
    EXPECT_NE(bot.stderrText().find("frames in"), std::string::npos) << "it ended as a quit does";
}

TEST(VornikPhoneTest, PlayAgainSkipsTheIntroductionAndTheResultMarksANewBest) {
    Bot bot(TempDir("retry"));
    ASSERT_TRUE(bot.ReachTitle());
    bot.ChooseMode("_choiwariButton");
    ASSERT_TRUE(bot.PassChoiwariTutorial());
    ASSERT_TRUE(bot.WaitForRoushi("TapSurutoHajime", 10.0));

    // A clean chop vibrates the phone.
    auto chop = bot.ChopSuccess();
    ASSERT_TRUE(chop);
    ASSERT_TRUE((*chop)["success"].get<bool>());
    bot.RunFrames(2);
    auto vibrate = bot.FindAfter("vibrate", *chop);
    ASSERT_TRUE(vibrate) << bot.Tail();
    EXPECT_EQ((*vibrate)["frame"], (*chop)["frame"]);

    auto retire = [&bot] {
        auto result = bot.Retire();
        bot.RunSeconds(2.0);  // the fade-in, then the sheet slides in
        return result;
    };
    auto first = retire();
    ASSERT_TRUE(first);
    EXPECT_EQ((*first)["gameMode"], "Choiwari");
    EXPECT_GT((*first)["score"].get<int>(), 0);
    auto firstBest = bot.FindAfter("best", *first);
    ASSERT_TRUE(firstBest) << bot.Tail();
    EXPECT_EQ((*firstBest)["gameMode"], "Choiwari");
    EXPECT_TRUE((*firstBest)["newBest"].get<bool>());

    // Play again: the same mode, straight into the game.
    const std::size_t mark = bot.mark();
    bot.Click("ResultPanel._retryButton", 1.0);
    ASSERT_TRUE(bot.WaitForState("MainStatePlaying", 3.0));
    for (const Json& state : bot.All("state", mark)) EXPECT_NE(state["name"], "MainStateTutorial");
    ASSERT_TRUE(bot.WaitForRoushi("TapSurutoHajime", 10.0));
    // The first press starts the game and brings the retire button; it
    // lets go at once, breaking nothing.
    auto stack = bot.WaitFor([](const Json& e) { return e["event"] == "stack"; }, 10.0, mark, "stack");
    ASSERT_TRUE(stack);
    bot.RunFrames((*stack)["frame"].get<long>() + std::lround(0.3 / bot.dt()) - bot.frame());
    ASSERT_TRUE(bot.Hold(bot.dt()));
    bot.RunSeconds(1.0);
    auto second = retire();
    ASSERT_TRUE(second);
    EXPECT_EQ((*second)["gameMode"], "Choiwari");
    EXPECT_EQ((*second)["score"], 0);
    auto secondBest = bot.FindAfter("best", *second);
    ASSERT_TRUE(secondBest) << bot.Tail();
    EXPECT_FALSE((*secondBest)["newBest"].get<bool>()) << "0 does not beat the first game";

    // The best is kept in the save data.
    bool stored = false;
    for (const Json& save : bot.All("save"))
        stored |= save["key"] == "BestScoreChoiwari" && save["value"] == (*first)["score"];
    EXPECT_TRUE(stored);
}

TEST(VornikPhoneTest, ANameTypedAsTextIsStoredWithTheScoreAndVibrationCanBeTurnedOff) {
    Bot bot(TempDir("name"));
    ASSERT_TRUE(bot.ReachTitle());
    bot.Click("TitlePanel._optionButton", 1.0);
    const std::size_t beforeSwitch = bot.mark();
    bot.Click("OptionPanel._vibrationButton");
    auto off = bot.WaitFor([](const Json& e) { return e["event"] == "save" && e["key"] == "isVibration"; }, 1.0,
                           beforeSwitch, "vibration stored");
    ASSERT_TRUE(off);
    EXPECT_EQ((*off)["value"], false);
    bot.Click("OptionPanel._closeButton", 1.0);
    bot.Click("TitlePanel._startButton");
    bot.Click("TitlePanel._normalButton");
    ASSERT_TRUE(bot.WaitForRoushi("TapSurutoHajime", 10.0));
    ASSERT_TRUE(bot.ChopSuccess());
    bot.RunFrames(2);
    EXPECT_FALSE(bot.Find("vibrate")) << "vibration is off";

    bot.Click("PlayingPanel._retireButton");
    ASSERT_TRUE(bot.WaitForRoushi("Sokomade", 2.0));
    bot.RunSeconds(1.0);
    bot.Click("TalkPanel._skipButton");
    ASSERT_TRUE(bot.WaitForEvent("result", 5.0));
    bot.RunSeconds(2.0);
    bot.Click("ResultPanel._rankingButton", 1.0);

    // An input method composes, then commits; a symbol in the text is dropped.
    bot.Send({{"composition", "\u305f\u308d"}});
    bot.RunFrames(2);
    bot.Send({{"text", "\u592a\u90ce-7"}});
    bot.RunFrames(2);
    const std::size_t mark = bot.mark();
    bot.Click("LeaderboardPanel._submitButton");
    bool named = false;
    for (const Json& save : bot.All("save", mark))
        named |= save["key"] == "LeaderboardName" && save["value"] == "\u592a\u90ce7";
    EXPECT_TRUE(named) << bot.Tail();
}

TEST(VornikPhoneTest, FocusAndTextLinesAreCheckedLikeEveryCommand) {
    const std::string dir = TempDir("phone-errors");
    struct Case {
        std::string line;
        std::string message;
    };
    const Case cases[] = {
        {R"({"at": 0.1, "focus": "no"})", "line 1: \"focus\" must be true or false"},
        {R"({"at": 0.1, "text": 7})", "line 1: \"text\" must be a string"},
        {R"({"at": 0.1, "composition": null})", "line 1: \"composition\" must be a string"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string replay = dir + "/replay" + std::to_string(++n) + ".jsonl";
        std::ofstream(replay) << c.line << "\n";
        ProgramResult run = RunProgram("--headless --frames 30 --replay " + replay, dir);
        EXPECT_EQ(run.code, 1) << c.line << "\n" << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << c.line << "\n" << run.output;
    }
}

}  // namespace
