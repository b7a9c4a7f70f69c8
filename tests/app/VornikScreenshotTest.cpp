// Pictures of the real program rendered off-screen: the title, a chop in
// progress, the bonus gauge and the result each show a drawn scene.
#include <stb/stb_image.h>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "app/VornikBot.h"

using namespace VornikTest;

namespace {

// One decoded screenshot. When the file can't be read, `pixels` stays empty and `colours` stays 0,
// so the checks on a drawn scene fail.
struct Picture {
    int width = 0, height = 0;
    // Distinct colours among the sampled pixels only, so a lower bound for the whole picture.
    std::size_t colours = 0;
    // Red, green and blue bytes for each pixel, row after row without padding.
    std::vector<unsigned char> pixels;
};

Picture Load(const std::string& path) {
    Picture p;
    int n = 0;
    // The final 3 asks for RGB whatever the file holds; `n` receives the file's own channel count
    // and is not used.
    unsigned char* data = stbi_load(path.c_str(), &p.width, &p.height, &n, 3);
    if (!data) return p;
    p.pixels.assign(data, data + static_cast<std::size_t>(p.width) * p.height * 3);
    stbi_image_free(data);
    std::set<int> seen;
    // Looks at every 53rd pixel: 11,921 of the 631,800 in a 540 x 1170 picture. As 53 does not
    // divide 540, the sampled columns shift from row to row instead of forming fixed stripes.
    for (std::size_t i = 0; i < p.pixels.size() / 3; i += 53)
        seen.insert(p.pixels[i * 3] << 16 | p.pixels[i * 3 + 1] << 8 | p.pixels[i * 3 + 2]);
    p.colours = seen.size();
    return p;
}

TEST(VornikScreenshotTest, TitleChopBonusGaugeAndResultAreDrawn) {
    const std::string dir = TempDir("shots");
    // Twenty frames a second: every frame goes through the software renderer.
    Bot bot(dir, 5, 1.0 / 20.0, "--screenshot " + dir + "/title.png --at 2.0");
    ASSERT_TRUE(bot.WaitForState("MainStateTitle", 10.0));
    // Runs past the 2.0 s at which the title picture is due before any click changes the scene.
    bot.RunSeconds(2.5);
    bot.Click("TitlePanel._startButton");
    bot.Click("TitlePanel._normalButton");
    ASSERT_TRUE(bot.WaitForRoushi("TapSurutoHajime", 12.0));

    // The picture of a chop halfway through the stack, taken while the press is held.
    auto stack = bot.NextStack();
    ASSERT_TRUE(stack);
    // Counts from the stack's own frame, however many frames have run since: for a stack at frame
    // 200 and the bot at 203, this runs 7.
    bot.RunFrames((*stack)["frame"].get<long>() + 10 - bot.frame());
    // Scheduled ahead because `Hold` runs the frames of the press itself: nine frames on, or 0.45
    // s at this frame rate.
    bot.Send({{"at", (bot.frame() + 1 + 8) * bot.dt()}, {"screenshot", dir + "/chop.png"}});
    ASSERT_TRUE(bot.Hold(Bot::GoodTime(*stack) + 0.05));

    // With the held chop these make ten successes, which open the first bonus; if the held one
    // failed, the gauge would not start here.
    for (int i = 0; i < 9; ++i) ASSERT_TRUE(bot.ChopSuccess());
    ASSERT_TRUE(bot.WaitFor(
        [](const Json& e) { return e["event"] == "sound" && e["channel"] == "Se" && e["name"] == "ShakuHachi"; }, 6.0,
        "gauge start"));
    bot.RunSeconds(1.2);
    // Without an "at" the command needs a frame to act in, hence the single frame run after it.
    bot.Send({{"screenshot", dir + "/gauge.png"}});
    bot.RunFrames(1);
    // Nothing is pressed, so the gauge fills by itself and the bonus ends before the game is
    // retired.
    ASSERT_TRUE(bot.WaitForEvent("shodan", 5.0));

    bot.RunSeconds(3.0);
    bot.Click("PlayingPanel._retireButton");
    ASSERT_TRUE(bot.WaitForRoushi("Sokomade", 2.0));
    bot.RunSeconds(1.0);
    bot.Click("TalkPanel._skipButton");
    ASSERT_TRUE(bot.WaitForEvent("result", 5.0));
    // Leaves time for the fade, so that the picture shows the opened result sheet.
    bot.RunSeconds(2.5);
    bot.Send({{"screenshot", dir + "/result.png"}});
    bot.RunFrames(1);
    EXPECT_EQ(bot.Finish(), 0) << bot.stderrText();

    std::vector<Picture> pictures;
    for (const char* name : {"title", "chop", "gauge", "result"}) {
        SCOPED_TRACE(name);
        Picture p = Load(dir + "/" + name + ".png");
        ASSERT_EQ(p.width, 540) << bot.stderrText();
        ASSERT_EQ(p.height, 1170);
        EXPECT_GE(p.colours, 20u) << "a drawn scene has many colours";
        pictures.push_back(std::move(p));
    }
    // Compares each pair once, six for four pictures, so a scene that failed to change between two
    // shots is noticed.
    for (std::size_t a = 0; a < pictures.size(); ++a)
        for (std::size_t b = a + 1; b < pictures.size(); ++b)
            EXPECT_NE(pictures[a].pixels, pictures[b].pixels) << "pictures " << a << " and " << b << " differ";
}

// The room behind play comes from a picture kept between frames; the same
// frames drawn with every object drawn anew (--redraw-static) look the same:
// the title and a chop in progress, to a rasteriser's rounding.
TEST(VornikScreenshotTest, KeptRoomLooksAsTheRoomDrawnInEveryFrame) {
    // Plays the same seed, frame length and commands each time, so both runs picture the same
    // frames. It reports trouble as text, with an empty string for a run that went through,
    // because gtest's ASSERT macros cannot return from a lambda that yields a value.
    auto shoot = [](const std::string& dir, const std::string& flags) {
        Bot bot(dir, 5, 1.0 / 20.0, "--screenshot " + dir + "/title.png --at 2.0" + flags);
        if (!bot.WaitForState("MainStateTitle", 10.0)) return std::string("no title");
        bot.RunSeconds(2.5);
        bot.Click("TitlePanel._startButton");
        bot.Click("TitlePanel._normalButton");
        if (!bot.WaitForRoushi("TapSurutoHajime", 12.0)) return std::string("no play");
        auto stack = bot.NextStack();
        if (!stack) return std::string("no stack");
        bot.RunFrames((*stack)["frame"].get<long>() + 10 - bot.frame());
        bot.Send({{"at", (bot.frame() + 1 + 8) * bot.dt()}, {"screenshot", dir + "/chop.png"}});
        if (!bot.Hold(Bot::GoodTime(*stack) + 0.05)) return std::string("no chop");
        bot.Click("PlayingPanel._retireButton");
        bot.RunSeconds(0.5);
        return bot.Finish() == 0 ? std::string() : bot.stderrText();
    };
    const std::string kept = TempDir("kept"), drawn = TempDir("drawn");
    ASSERT_EQ(shoot(kept, ""), "");
    // The leading space matters: the flags are appended directly after "--at 2.0".
    ASSERT_EQ(shoot(drawn, " --redraw-static"), "");
    for (const char* name : {"title", "chop"}) {
        SCOPED_TRACE(name);
        const Picture a = Load(kept + "/" + name + ".png"), b = Load(drawn + "/" + name + ".png");
        ASSERT_EQ(a.width, 540);
        // The loop below indexes both pictures by the size of the first.
        ASSERT_EQ(a.pixels.size(), b.pixels.size());
        std::size_t off = 0;
        int worst = 0;
        for (std::size_t i = 0; i < a.pixels.size(); ++i) {
            const int d = std::abs(int(a.pixels[i]) - int(b.pixels[i]));
            worst = std::max(worst, d);
            // Counts colour channels, not pixels; a difference of 2 passes, 3 counts.
            off += d > 2;
        }
        // One channel in a thousand may be off: 1,895 of 1,895,400 at this size.
        EXPECT_LE(off, a.pixels.size() / 1000) << "channels off by more than 2; the worst by " << worst;
        // Two blank pictures would also match each other.
        EXPECT_GE(a.colours, 20u) << "a drawn scene";
    }
}

TEST(VornikScreenshotTest, TheSmallestWindowIsDrawnAndASmallerOneIsRefusedNamingTheRange) {
    const std::string dir = TempDir("small");
    ProgramResult tiny = RunProgram("--headless --frames 30 --window 1x1 --screenshot " + dir + "/tiny.png --save-dir " +
                                        dir + "/save",
                                    dir);
    EXPECT_EQ(tiny.code, 2) << tiny.output;
    EXPECT_NE(tiny.output.find("flag '--window' needs WIDTHxHEIGHT, each from 64 to 4096 pixels, got '1x1'"),
              std::string::npos)
        << tiny.output;
    // The refusal comes before anything is drawn.
    EXPECT_FALSE(std::filesystem::exists(dir + "/tiny.png"));

    // 64 is the lowest size accepted. The 30 frames have to reach 0.3 s, since a picture still not
    // taken at the end makes the program exit with 1.
    ProgramResult small = RunProgram("--headless --frames 30 --window 64x64 --screenshot " + dir +
                                         "/small.png --at 0.3 --save-dir " + dir + "/save",
                                     dir);
    EXPECT_EQ(small.code, 0) << small.output;
    Picture p = Load(dir + "/small.png");
    EXPECT_EQ(p.width, 64) << small.output;
    EXPECT_EQ(p.height, 64);
}

}  // namespace
