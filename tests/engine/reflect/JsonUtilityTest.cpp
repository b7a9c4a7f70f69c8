/*
 * Checks the JSON writing and reading of records whose members are listed by DeclareFields. Text
 * is compared exactly where the order and form of the output matter, and a written record is read
 * back and written again to show that nothing is lost. Error cases run through a helper that turns
 * the exception into its text, so that a test can look for the position in it.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/reflect/FieldCodec.h"
#include "engine/reflect/JsonUtility.h"

using namespace Engine;

namespace {

struct PostData {
    ENGINE_RECORD(PostData)
    std::string text;
    std::string username;
    static void DeclareFields(FieldList<PostData>& f) { f.Add("text", &PostData::text).Add("username", &PostData::username); }
};

struct Point {
    ENGINE_RECORD(Point)
    int x = 0;
    int y = 0;
    static void DeclareFields(FieldList<Point>& f) { f.Add("x", &Point::x).Add("y", &Point::y); }
};

// Declared in an order that is not alphabetical, to see it kept.
struct Track {
    ENGINE_RECORD(Track)
    std::string zName = "track";
    float volume = 1.0f;
    std::vector<Point> points;
    Point anchor;
    bool loop = false;
    static void DeclareFields(FieldList<Track>& f) {
        f.Add("zName", &Track::zName).Add("volume", &Track::volume).Add("points", &Track::points);
        f.Add("anchor", &Track::anchor).Add("loop", &Track::loop);
    }
};

// Only std::invalid_argument is turned into text; another exception type escapes and fails the
// test. The text returned when nothing is thrown holds none of the expected fragments, so input
// that is wrongly accepted fails the search too.
std::string Message(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::invalid_argument& e) {
        return e.what();
    }
    return "(no error)";
}

TEST(JsonUtilityTest, WritesCompactMembersInDeclarationOrder) {
    EXPECT_EQ(JsonUtility::ToJson(PostData{"Hello \"dojo\"", "Roushi"}), R"({"text":"Hello \"dojo\"","username":"Roushi"})");
    Track t;
    // 0.3f has no exact binary form, so the expected 0.3 also pins that floats are written short,
    // not as 0.300000012.
    t.volume = 0.3f;
    t.points = {{1, 2}, {3, 4}};
    t.anchor = {5, 6};
    EXPECT_EQ(JsonUtility::ToJson(t),
              R"({"zName":"track","volume":0.3,"points":[{"x":1,"y":2},{"x":3,"y":4}],"anchor":{"x":5,"y":6},"loop":false})");
}

TEST(JsonUtilityTest, ReadsBackWhatItWroteAndKeepsDefaultsForMissingMembers) {
    Track t;
    t.zName = "wind";
    t.volume = 0.25f;
    t.points = {{-1, 7}};
    t.loop = true;
    Track back = JsonUtility::FromJson<Track>(JsonUtility::ToJson(t));
    EXPECT_EQ(JsonUtility::ToJson(back), JsonUtility::ToJson(t));

    Track partial = JsonUtility::FromJson<Track>(R"({"loop": true, "futureMember": [1, 2]})");
    EXPECT_TRUE(partial.loop);
    EXPECT_EQ(partial.zName, "track");
    EXPECT_FLOAT_EQ(partial.volume, 1.0f);

    Point p{9, 9};
    JsonUtility::FromJsonOverwrite(R"({"x": 1})", p);
    EXPECT_EQ(p.x, 1);
    EXPECT_EQ(p.y, 9);
}

TEST(JsonUtilityTest, MalformedOrMistypedInputThrowsInvalidArgumentWithThePosition) {
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"{\n  \"x\": 1,\n  \"y\": \n}", "line 4, column 1"},
        {"{\"x\": 1", "line 1"},
        {"", "line 1"},
        {"[1, 2]", "top level must be an object"},
        {"{\n\"x\": 1,\n\"y\": \"two\"}", "expected an integer, found a string at /y (line 3)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string message = Message([&] { JsonUtility::FromJson<Point>(c.text); });
        EXPECT_NE(message.find(c.expected), std::string::npos) << message;
    }
    // Indices in the path count from 0, so the bad x of the second point is /points/1/x.
    EXPECT_NE(Message([] { JsonUtility::FromJson<Track>(R"({"points": [{"x": 1}, {"x": false}]})"); })
                  .find("/points/1/x"),
              std::string::npos);
}

}  // namespace
