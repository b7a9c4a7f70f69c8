/*
 * Checks how Roushi plays a message: which line and pose it takes, how figure and balloon move,
 * and when the sequence ends. The fixture instantiates the part on the main canvas and collects
 * its trace events in a vector that the tests read. Play acts at once, so start positions and
 * recorded lines can be checked before a frame runs; the motion is then followed by stepping fixed
 * frames of a sixtieth of a second. Voices are read from the sound record of the base fixture.
 */
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "ScreenFixture.h"
#include "engine/core/Random.h"
#include "engine/core/Trace.h"

namespace ScreenTests {
namespace {

using Vornik::Roushi;
using MessageType = Roushi::MessageType;
using PoseType = Roushi::PoseType;

// The master from his part template, set up, with the trace recording his lines.
class RoushiTest : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        auto source = Engine::Resources::Load<Engine::GameObject>("Prefabs/UI/Parts/Roushi");
        ASSERT_NE(source, nullptr);
        Engine::GameObject* copy = Engine::GameObject::Instantiate(source.get(), ui->mainCanvas()->transform());
        roushi = copy->GetComponent<Roushi>();
        ASSERT_NE(roushi, nullptr);
        figure = dynamic_cast<Engine::RectTransform*>(copy->transform()->Find("FigureArea/Figure"));
        balloon = copy->transform()->Find("Balloon");
        ASSERT_NE(figure, nullptr);
        ASSERT_NE(balloon, nullptr);
        roushi->Setup();
        // The sink captures this fixture, so TearDown closes the trace before the base fixture
        // resets the world. Other events are dropped, which lets the tests index the vector by
        // play.
        Engine::Trace::SetSink([this](const nlohmann::json& line) {
            if (line["event"] == "roushi") lines.push_back(line);
        });
    }
    void TearDown() override {
        Engine::Trace::Close();
        ScreenFixture::TearDown();
    }

    // The pose picture shown, or -1.
    int ShownPose() const {
        // Ends as -2 when more than one picture is active, so a pose left over from an earlier
        // message cannot pass for a valid index.
        int shown = -1;
        for (int i = 0; i < Roushi::kPoseCount; ++i)
            if (figure->GetChild(i)->gameObject()->activeSelf()) shown = shown == -1 ? i : -2;
        return shown;
    }

    Roushi* roushi = nullptr;
    Engine::RectTransform* figure = nullptr;
    Engine::Transform* balloon = nullptr;
    std::vector<nlohmann::json> lines;
};

TEST_F(RoushiTest, SetupHidesFigurePosesAndBalloon) {
    EXPECT_FALSE(figure->gameObject()->activeSelf());
    EXPECT_FALSE(balloon->gameObject()->activeSelf());
    EXPECT_EQ(ShownPose(), -1);
}

TEST_F(RoushiTest, LinesOfATypeAreDrawnEvenlyFromTheSharedGenerator) {
    Engine::Random::InitState(20261223);
    constexpr int kPlays = 600;
    std::map<std::string, int> counts;
    // No frame runs between these plays. Each call cuts off the message before it and must still
    // record a line of its own.
    for (int i = 0; i < kPlays; ++i) roushi->Play(MessageType::Wasshoi);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kPlays));
    for (const auto& line : lines) {
        EXPECT_EQ(line["type"], "Wasshoi");
        // Dropping the eight characters of the key's prefix leaves the number, so Message.4003 has
        // to go with voice 4003.
        EXPECT_EQ(line["voiceId"].get<int>(), std::stoi(line["messageId"].get<std::string>().substr(8)));
        ++counts[line["messageId"].get<std::string>()];
    }
    ASSERT_EQ(counts.size(), 3u);
    for (const char* key : {"Message.4003", "Message.4004", "Message.4005"}) {
        SCOPED_TRACE(key);
        // An even draw gives 600 / 3 = 200 per line with a standard deviation of about 11.5, so a
        // bound 50 away is more than four deviations out.
        EXPECT_GT(counts[key], 150);
        EXPECT_LT(counts[key], 250);
    }

    // The same seed draws the same lines.
    std::vector<std::string> first;
    for (const auto& line : lines) first.push_back(line["messageId"]);
    lines.clear();
    Engine::Random::InitState(20261223);
    for (int i = 0; i < kPlays; ++i) roushi->Play(MessageType::Wasshoi);
    for (int i = 0; i < kPlays; ++i) ASSERT_EQ(lines[i]["messageId"], first[i]) << i;
}

struct PoseCase {
    MessageType type;
    PoseType pose;
    // Both where the figure stands right after Play and where it must be again once the sequence
    // has ended.
    Engine::Vector2 start;
};

TEST_F(RoushiTest, EachPoseEntersFromItsSideAndLeavesBackThere) {
    const PoseCase cases[] = {
        {MessageType::ChikaraKomero, PoseType::Udegumi, {-300.0f, 0.0f}},
        {MessageType::Yarisugi, PoseType::Gakkari, {0.0f, -300.0f}},
        {MessageType::Wasshoi, PoseType::Banzai, {0.0f, -300.0f}},
        {MessageType::Sokomade, PoseType::Kamae, {-300.0f, 0.0f}},
        {MessageType::MouchoiOsoku, PoseType::Koshiate, {0.0f, -300.0f}},
    };
    for (const PoseCase& c : cases) {
        SCOPED_TRACE(Roushi::NameOf(c.type));
        roushi->Play(c.type);
        // Play may draw another line of the type than this first one, so the end checks rely on
        // the lines of a type having nearly equal hold times.
        const float hold = Roushi::messageTable.at(c.type).front().time;
        EXPECT_TRUE(figure->gameObject()->activeSelf());
        EXPECT_TRUE(balloon->gameObject()->activeSelf());
        EXPECT_EQ(ShownPose(), static_cast<int>(c.pose));
        EXPECT_EQ(figure->anchoredPosition(), c.start);
        EXPECT_EQ(balloon->localScale(), Engine::Vector3::zero());
        // The figure slides in first, within 12 frames, and the balloon reaches full size within
        // the next 12.
        Seconds(0.2f);
        EXPECT_NEAR(figure->anchoredPosition().x, 0.0f, 1e-3f);
        EXPECT_NEAR(figure->anchoredPosition().y, 0.0f, 1e-3f);
        Seconds(0.2f);
        EXPECT_NEAR(balloon->localScale().x, 1.0f, 1e-4f);
        Seconds(hold);
        // The hold starts after the 0.4 s entrance, so the sequence still has its way out to play
        // here and gets at most another 0.4 s for it.
        EXPECT_TRUE(roushi->sequence().IsActive());
        Seconds(0.4f);
        EXPECT_FALSE(roushi->sequence().IsActive());
        EXPECT_EQ(figure->anchoredPosition(), c.start);
        EXPECT_EQ(balloon->localScale(), Engine::Vector3::zero());
        EXPECT_TRUE(figure->gameObject()->activeSelf());
    }
}

TEST_F(RoushiTest, ANewMessageCompletesTheOldOneAndStopsVoicesFirst) {
    // Passing a line instead of a type avoids the random draw, which makes the first voice
    // predictable.
    roushi->Play(Roushi::messageTable.at(MessageType::Wasshoi).front());
    Seconds(0.3f);
    // A handle of its own to the first sequence, because the next Play makes sequence() return the
    // new one. At 0.3 s the figure has arrived and the balloon is still growing, so both must be
    // put back to their start.
    const Engine::Tween old = roushi->sequence();
    ASSERT_TRUE(old.IsActive());

    roushi->Play(MessageType::Sokomade);
    EXPECT_FALSE(old.IsActive());
    EXPECT_TRUE(roushi->sequence().IsActive());
    EXPECT_EQ(figure->anchoredPosition(), Engine::Vector2(-300.0f, 0.0f));
    EXPECT_EQ(balloon->localScale(), Engine::Vector3::zero());
    EXPECT_EQ(ShownPose(), static_cast<int>(PoseType::Kamae));
    EXPECT_EQ(Voices(), (std::vector<std::string>{"4003", "4012"}));
    EXPECT_FALSE(sound->IsPlayingVoice("4003"));
}

TEST_F(RoushiTest, ALineWithoutVoiceLeavesTheVoicesAlone) {
    roushi->Play(MessageType::TapSurutoHajime);
    // The last field is the voice id, and 0 means none. The key matches the first line's, so a
    // voice started from the key would show up as a second 3002.
    roushi->Play(Roushi::MessageInfo{PoseType::Kamae, "Message.3002", 0.5f, 0});
    EXPECT_EQ(Voices(), std::vector<std::string>{"3002"});
}

TEST_F(RoushiTest, MessagesKeepRealTimeWhileTheGameIsSlowed) {
    // If the message followed game time, 108 frames would advance it by only 0.36 s and it would
    // still be active at the end. The base TearDown restores the scale.
    Engine::Time::SetTimeScale(0.2f);
    roushi->Play(Roushi::messageTable.at(MessageType::BonusGood).front());
    Frames(107);  // 1.8 s of real time is 108 frames
    EXPECT_TRUE(roushi->sequence().IsActive());
    Frame();
    EXPECT_FALSE(roushi->sequence().IsActive());
    EXPECT_EQ(figure->anchoredPosition(), Engine::Vector2(0.0f, -300.0f));
}

TEST_F(RoushiTest, TheDisappointedShakeStaysWithinOneUnit) {
    for (MessageType type : {MessageType::Yarisugi, MessageType::BonusMiss}) {
        SCOPED_TRACE(Roushi::NameOf(type));
        roushi->Play(type);
        Seconds(0.4f);
        // The hold in whole frames, so that the loop samples the shake alone, after the entrance
        // and before the way out. An exact zero in y shows that the shake is sideways only.
        const int holdFrames = static_cast<int>(std::lround(Roushi::messageTable.at(type).front().time / kDt));
        float widest = 0.0f;
        for (int i = 0; i < holdFrames; ++i) {
            Frame();
            const Engine::Vector2 p = figure->anchoredPosition();
            EXPECT_LE(std::abs(p.x), 1.0f);
            EXPECT_EQ(p.y, 0.0f);
            widest = std::max(widest, std::abs(p.x));
        }
        EXPECT_GT(widest, 0.1f);  // it does shake
        Seconds(0.4f);
        EXPECT_FALSE(roushi->sequence().IsActive());
    }
}

TEST_F(RoushiTest, ATypeOutsideTheEnumerationIsRejected) {
    EXPECT_THROW(roushi->Play(static_cast<MessageType>(14)), std::invalid_argument);
    EXPECT_THROW(roushi->Play(static_cast<MessageType>(-1)), std::invalid_argument);
    // The type is checked before anything is traced or any voice starts, so a rejected call leaves
    // no mark.
    EXPECT_TRUE(lines.empty());
    EXPECT_TRUE(Voices().empty());
}

}  // namespace
}  // namespace ScreenTests
