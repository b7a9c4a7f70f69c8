/*
 * Checks a scanner that picks text keys out of C++ source and content documents, and the Japanese
 * and English tables that must hold a text for those keys. The scanner tests use small inline
 * inputs. The table tests share one parsed copy of both tables, read before the first of them
 * runs, and compare the tables with each other and with the keys found in the source tree. A table
 * that does not parse is kept with its error text, so each test asserts that the data is there
 * before using it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "TextKeyScan.h"
#include "ui/CompositeFormat.h"
#include "ui/TextData.h"

namespace fs = std::filesystem;
using Quillmoor::CompositeFormat;
using Quillmoor::TextData;

namespace {

// The source tree: the parent of the content folder the tests are given.
fs::path SourceRoot() {
    // An unset or empty variable falls back to the folder compiled in. Normalising comes before
    // taking the parent, so "/src/build/../content" gives plain "/src".
    if (const char* content = std::getenv("VORNIK_CONTENT"); content && *content)
        return fs::path(content).lexically_normal().parent_path();
    return fs::path(VORNIK_SOURCE_DIR);
}

// A file that cannot be opened gives an empty string, not an error;
// BothTablesParseWithoutRepeatedKeys reports that case.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// ---------------------------------------------------------------- the scanner

TEST(TextKeyScanTest, TellsKeysFromOtherLiterals) {
    struct Case {
        const char* literal;
        bool key;
    };
    // A digit may begin a later word but not the first, so "Game.1st" is a key and "1.0.2" is not.
    // "Game.", ".Start" and "Game..Start" fail because one of their words is empty.
    for (const Case& c : {Case{"Game.RemainingTime", true}, Case{"Game.1st", true}, Case{"Message.4001", true},
                          Case{"Result.Name01", true}, Case{"Title.Start", true}, Case{"Option.Bgm.Label", true},
                          Case{"Prefabs/UI/TitlePanel", false}, Case{"Sounds/Voice/4001", false},
                          Case{"Links.json", false}, Case{"TextDataja.json", false},
                          Case{"TitlePanel._startButton", false}, Case{"game.Start", false},
                          Case{"Game", false}, Case{"Game.", false}, Case{".Start", false}, Case{"Game..Start", false},
                          Case{"Game.Start Now", false}, Case{"ver 1.0.2", false}, Case{"1.0.2", false},
                          Case{"Load Failed! path = ", false}, Case{"", false}}) {
        EXPECT_EQ(TextKeyScan::LooksLikeKey(c.literal), c.key) << c.literal;
    }
}

TEST(TextKeyScanTest, FindsKeysInCodeAndSkipsCommentsAndRawStrings) {
    const char* source =
        "// \"Comment.InLine\" is not a use\n"                                     // 1
        "/* \"Comment.Block\"\n   \"Comment.Block2\" */\n"                        // 2-3
        "const MessageInfo table[] = {{PoseType::Udegumi, \"Message.4001\", 1.0f, 4001},\n"  // 4
        "    {PoseType::Banzai, \"Message.4003\", 0.5f, 4003}};\n"                // 5
        "auto s = TextData::Get(\"Game.RemainingTime\"); char q = '\"';\n"       // 6
        "auto url = \"https://example.com/x\"; auto p = \"Prefabs/UI/X\";\n"     // 7
        "auto raw = R\"json({\"Raw.Key\": 1})json\"; int big = 1'000;\n"          // 8
        "auto esc = \"say \\\"Quoted.Key\\\"\"; auto last = \"Result.Name11\";\n";  // 9
    const auto keys = TextKeyScan::KeysInSource(source);
    const std::vector<std::pair<std::string, int>> expected{
        {"Message.4001", 4}, {"Message.4003", 5}, {"Game.RemainingTime", 6}, {"Result.Name11", 9}};
    EXPECT_EQ(keys, expected);
}

TEST(TextKeyScanTest, FindsTextKeysAtAnyDepthOfATemplate) {
    const auto doc = nlohmann::json::parse(R"({
      "name": "Panel",
      "components": [{"type": "UiTextBase", "fields": {"_textKey": "Title.Start"}}],
      "children": [
        {"name": "Empty", "components": [{"type": "UiTextBase", "fields": {"_textKey": ""}}]},
        {"name": "Deep", "children": [{"components": [{"type": "UiTextBase", "fields": {"_textKey": "System.Close"}}]}]},
        {"template": "Prefabs/UI/Parts/Roushi", "name": "Roushi"}
      ]
    })");
    std::vector<std::string> keys;
    TextKeyScan::KeysInTemplate(doc, keys);
    std::sort(keys.begin(), keys.end());  // the JSON reader orders members by name
    EXPECT_EQ(keys, (std::vector<std::string>{"System.Close", "Title.Start"}));
}

// ------------------------------------------------------------- the tables

class TextTablesTest : public ::testing::Test {
protected:
    // Runs once for the whole suite. A parse error is stored instead of thrown, so that the tests
    // can report it with the path of the table.
    static void SetUpTestSuite() {
        for (const char* code : {"ja", "en"}) {
            const fs::path path = SourceRoot() / "content" / "Fonts" / (std::string("TextData") + code + ".json");
            Table& t = tables()[code];
            t.path = path;
            t.json = ReadText(path);
            try {
                t.data = TextData::Parse(t.json);
            } catch (const std::invalid_argument& e) {
                t.error = e.what();
            }
        }
    }
    // When parsing threw, data stays null and error holds the reason.
    struct Table {
        fs::path path;
        std::string json;
        std::shared_ptr<const TextData> data;
        std::string error;
    };
    // Static because each test gets its own fixture object. Adding to a std::map does not move its
    // entries, so a reference to one table stays valid while another is looked up.
    static std::map<std::string, Table>& tables() {
        static std::map<std::string, Table> t;
        return t;
    }
    // Placeholder indices of a composite format, "{{" and "}}" aside.
    static std::set<int> Placeholders(const std::string& text) {
        std::set<int> found;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] != '{') continue;
            // Steps over both braces, so "{{0}}" yields no index.
            if (i + 1 < text.size() && text[i + 1] == '{') {
                ++i;
                continue;
            }
            std::size_t j = i + 1;
            int index = 0;
            bool digits = false;
            // Reading stops at the first non-digit, so "{1:00}" gives 1 and "{12}" gives 1 * 10 +
            // 2 = 12. The cast keeps UTF-8 bytes from reaching isdigit as negative values, which
            // is undefined.
            while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) {
                index = index * 10 + (text[j] - '0');
                ++j;
                digits = true;
            }
            if (digits) found.insert(index);
        }
        return found;
    }
};

TEST_F(TextTablesTest, BothTablesParseWithoutRepeatedKeys) {
    for (auto& [code, t] : tables()) {
        // Tested before the parse result, so an absent file is not reported as a syntax error.
        ASSERT_FALSE(t.json.empty()) << t.path << " is missing or empty";
        ASSERT_TRUE(t.data) << t.path << ": " << t.error;
        EXPECT_FALSE(t.data->textPairs.empty()) << t.path;
        std::set<std::string> seen;
        for (const auto& pair : t.data->textPairs) {
            EXPECT_FALSE(pair.key.empty()) << t.path << ": an entry without a key";
            EXPECT_TRUE(seen.insert(pair.key).second)
                << t.path << ": \"" << pair.key << "\" occurs twice; only the first counts";
            EXPECT_FALSE(pair.text.empty()) << t.path << ": \"" << pair.key << "\" has no text";
        }
    }
}

TEST_F(TextTablesTest, BothTablesHaveTheSameKeys) {
    const Table& ja = tables()["ja"];
    const Table& en = tables()["en"];
    ASSERT_TRUE(ja.data && en.data);
    // One pass in each direction, since a single pass would miss the keys that only the other
    // table has.
    for (const auto& pair : ja.data->textPairs)
        EXPECT_TRUE(en.data->Find(pair.key)) << "\"" << pair.key << "\" is in the Japanese table only";
    for (const auto& pair : en.data->textPairs)
        EXPECT_TRUE(ja.data->Find(pair.key)) << "\"" << pair.key << "\" is in the English table only";
}

TEST_F(TextTablesTest, FormatsAreWellFormedAndAgreeBetweenLanguages) {
    const Table& ja = tables()["ja"];
    const Table& en = tables()["en"];
    ASSERT_TRUE(ja.data && en.data);
    for (const Table* t : {&ja, &en}) {
        for (const auto& pair : t->data->textPairs) {
            if (pair.text.find_first_of("{}") == std::string::npos) continue;
            // Whole numbers serve every placeholder the screens fill (counts,
            // scores, clock digits); a title passed as text ignores formats.
            try {
                // Ten arguments give every index from 0 to 9 a value.
                CompositeFormat::Format(pair.text, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9);
            } catch (const std::invalid_argument& e) {
                ADD_FAILURE() << t->path.filename() << ": \"" << pair.key << "\" is not a well-formed format: \""
                              << pair.text << "\" (" << e.what() << ")";
            }
        }
    }
    // A translation gets the same arguments as the original.
    for (const auto& pair : ja.data->textPairs) {
        const std::string* other = en.data->Find(pair.key);
        // A key absent from the other table is left to BothTablesHaveTheSameKeys.
        if (!other) continue;
        // Sets are compared, so a translation may reorder or repeat its placeholders: "{0} of {1}"
        // agrees with "{1}: {0}".
        EXPECT_EQ(Placeholders(pair.text), Placeholders(*other))
            << "\"" << pair.key << "\": ja \"" << pair.text << "\" and en \"" << *other << "\" use different arguments";
    }
}

TEST_F(TextTablesTest, RemainingTimePadsSecondsAndHundredths) {
    struct Case {
        int minutes, seconds, hundredths;
        const char* shown;
    };
    for (auto& [code, t] : tables()) {
        ASSERT_TRUE(t.data) << t.path;
        const std::string* format = t.data->Find("Game.RemainingTime");
        ASSERT_TRUE(format) << t.path;
        // Minutes stay unpadded while the other two fields take two digits, so 1, 5, 43 reads
        // "1:05.43". Both languages must show the same string.
        for (const Case& c : {Case{1, 5, 43, "1:05.43"}, Case{0, 0, 0, "0:00.00"}, Case{2, 10, 0, "2:10.00"}}) {
            EXPECT_EQ(CompositeFormat::Format(*format, c.minutes, c.seconds, c.hundredths), c.shown) << code;
        }
    }
}

// --------------------------------------------------- every key used has texts

TEST_F(TextTablesTest, EveryKeyUsedHasATextInBothTables) {
    const fs::path root = SourceRoot();
    // A wrong root could yield no uses at all, and the test would then pass without checking
    // anything.
    ASSERT_TRUE(fs::exists(root / "ui" / "TextData.h")) << root << " is not the source tree";
    std::vector<std::string> problems;
    const auto uses = TextKeyScan::ScanTree(root, problems);
    for (const auto& p : problems) ADD_FAILURE() << p;

    const Table& ja = tables()["ja"];
    const Table& en = tables()["en"];
    ASSERT_TRUE(ja.data && en.data);
    // One failure per missing key, naming where it is used and which table lacks it.
    std::map<std::string, std::vector<std::string>> missing;
    for (const auto& use : uses) {
        std::string lacking;
        if (!ja.data->Find(use.key)) lacking += " ja";
        if (!en.data->Find(use.key)) lacking += " en";
        // The label is the same for each use of a key, for example "Game.X (missing in ja en)", so
        // all its places gather under one entry.
        if (!lacking.empty()) missing[use.key + " (missing in" + lacking + ")"].push_back(use.where);
    }
    for (const auto& [key, where] : missing) {
        std::string list;
        for (const auto& w : where) list += "\n    " + w;
        ADD_FAILURE() << "text key " << key << ", used at:" << list;
    }
}

}  // namespace
