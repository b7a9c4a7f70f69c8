// The server's small parts: rank bucket ranges, display names, periods, the
// run codecs and the command line.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <climits>
#include <atomic>
#include <random>
#include <thread>

#include "board/BoardConfig.h"
#include "board/DisplayName.h"
#include "board/JsonWriter.h"
#include "board/Periods.h"
#include "board/RankBuckets.h"
#include "board/RateLimiter.h"
#include "board/ReadCache.h"
#include "board/RunCodec.h"
#include "board/Tokens.h"

using namespace Vornik::Board;

namespace {

// The ranges of Above(s) must cover exactly the scores above s: every
// score t > s falls in one range at the level where t and s part.
TEST(RankBucketsTest, RangesCoverExactlyTheScoresAbove) {
    // The fixed seed gives the same scores on each run, so a failure can be repeated.
    std::mt19937_64 random(7);
    std::vector<std::int64_t> scores = {0, 1, 1023, 1024, 1025, 1048575, 1048576, RankBuckets::kMaxScore,
                                        RankBuckets::kMaxScore - 1, (1LL << 40) - 1};
    // The bound is a random power of two from 2^0 to 2^53, so small and middling scores turn up as
    // well as huge ones. With a fixed bound of 2^53 nearly all of them would be huge. A power of
    // 10, for example, gives a score from 0 to 1023.
    for (int i = 0; i < 200; ++i) scores.push_back(static_cast<std::int64_t>(random() % (1ULL << (random() % 54))));
    for (std::int64_t s : scores) {
        const auto ranges = RankBuckets::Above(s);
        // Each score is paired with each of the 210, itself included, so 44100 pairs are tried,
        // equal ones among them.
        for (std::int64_t t : scores) {
            int hits = 0;
            for (const auto& r : ranges) {
                // Level + 1 is the coarser level. A score counts at this level only if it shares
                // the bucket of s one level up, and the coarsest level has none above it to
                // compare.
                const std::int64_t bucket = RankBuckets::BucketOf(t, r.level);
                // A bucket of a coarse level only counts t if t is not
                // counted at a finer level too: the ranges are disjoint.
                if (bucket >= r.firstBucket && bucket <= r.lastBucket &&
                    (r.level + 1 == RankBuckets::kLevels ||
                     RankBuckets::BucketOf(t, r.level + 1) == RankBuckets::BucketOf(s, r.level + 1)))
                    ++hits;
            }
            // Two hits would count a score twice in a rank and none would miss it. An equal score
            // is not above, so it must give 0.
            EXPECT_EQ(hits, t > s ? 1 : 0) << "s=" << s << " t=" << t;
        }
    }
    // A delta that sums to zero must be dropped, not kept as a zero. 5000 and 5001 share their
    // buckets above the exact level, where +1 and -1 meet, so just the two exact entries remain.
    RankBuckets::Deltas deltas;
    RankBuckets::Add(deltas, 5000, +1);
    RankBuckets::Add(deltas, 5001, -1);
    EXPECT_EQ(deltas.size(), 2u) << "the exact scores differ, their coarser buckets cancel out";
}

TEST(DisplayNameTest, NamesAreNormalisedOrRefusedWithAReason) {
    struct Case {
        std::string input;
        std::string expected;  // empty: refused
    };
    // Some literals are split before a letter, as in "\x8B" "b", because a hex escape takes in as
    // many hex digits as follow and would swallow the b. The lengths sit on both sides of the
    // limit: twelve letters pass, thirteen are refused.
    const std::vector<Case> cases = {
        {"Taro", "Taro"},
        {"  Taro   Yamada ", "Taro Yamada"},
        {"山田太郎", "山田太郎"},
        {"ｔａｒｏ１", "taro1"},                 // full-width forms fold under NFKC
        {"Jose\xCC\x81", "Jos\xC3\xA9"},          // e + combining acute composes to é
        {"नमस्ते", "नमस्ते"},                        // Devanagari with its vowel signs
        {"Ωμέγα 12", "Ωμέγα 12"},
        {"abcdefghijkl", "abcdefghijkl"},         // 12
        {"abcdefghijklm", ""},                    // 13
        {"", ""},
        {"   ", ""},
        {"a\tb", ""},                             // control
        {"a\xE2\x80\x8B" "b", ""},                // zero-width space
        {"a\xE2\x80\xAE" "b", ""},                // right-to-left override
        {"rm -rf;", ""},
        {"<script>", ""},
        {"\xFF\xFE", ""},                         // not UTF-8
        {"\xCC\x81" "a", ""},                     // a mark with nothing to sit on
    };
    for (const Case& c : cases) {
        // Fresh for each case, so a reason left by an earlier refusal cannot satisfy the check
        // below.
        std::string error;
        auto name = DisplayName::Normalize(c.input, error);
        if (c.expected.empty()) {
            EXPECT_FALSE(name) << "'" << c.input << "' became '" << name.value_or("") << "'";
            EXPECT_FALSE(error.empty());
        } else {
            // Asserted, not just expected, because the next line dereferences the result.
            ASSERT_TRUE(name) << c.input << ": " << error;
            EXPECT_EQ(*name, c.expected);
        }
    }
}

TEST(PeriodsTest, WeeksAreIsoWeeksAndDaysAreUtc) {
    // The cast comes first because the result needs 64 bits: day 20812 is 1,798,156,800 seconds,
    // which a 32-bit int still holds, but not once it is multiplied by a million.
    auto micros = [](int days, int seconds) { return (static_cast<std::int64_t>(days) * 86400 + seconds) * 1000000; };
    // 2026-12-25 is day 20812 since the epoch, a Friday.
    EXPECT_EQ(Periods::KeysAt(micros(20812, 0)), (std::vector<std::string>{"all", "2026-W52", "2026-12-25"}));
    // Second 86399 is the last of the UTC day, and second 0 of day 20813 already belongs to the
    // next. Index 2 is the day's key, after the all-time and week keys.
    EXPECT_EQ(Periods::KeysAt(micros(20812, 86399))[2], "2026-12-25");
    EXPECT_EQ(Periods::KeysAt(micros(20813, 0))[2], "2026-12-26");
    struct Case {
        std::string kind, date, expected;
    };
    // An ISO week belongs to the year that holds its Thursday. The week of 2021-01-03 has its
    // Thursday on 2020-12-31, so it is 2020-W53; that of 2024-12-30 has it on 2025-01-02, so it is
    // 2025-W01. An empty expectation means refused: a date that does not exist, one without its
    // leading zero, an unknown kind, or a date given with the all-time period.
    const std::vector<Case> cases = {
        {"week", "2021-01-03", "2020-W53"},  // a Sunday in the last ISO week of 2020
        {"week", "2021-01-04", "2021-W01"},
        {"week", "2024-12-30", "2025-W01"},  // a Monday already in 2025's first week
        {"week", "2026-12-28", "2026-W53"},
        {"day", "2024-02-29", "2024-02-29"},
        {"day", "2023-02-29", ""},
        {"day", "2024-2-29", ""},
        {"month", "", ""},
        {"all", "", "all"},
        {"", "", "all"},
        {"all", "2024-01-01", ""},
        {"day", "2024-01-01'; --", ""},
    };
    for (const Case& c : cases) {
        // The clock stays at day 20812, so a dated case that fell back to the current time would
        // give a key of December 2026.
        auto key = Periods::Resolve(c.kind, c.date, micros(20812, 0));
        EXPECT_EQ(key.value_or(""), c.expected) << c.kind << " " << c.date;
    }
    EXPECT_EQ(Periods::Resolve("day", "", micros(20812, 5)).value(), "2026-12-25") << "no date: the current one";
}

TEST(RunCodecTest, Base64IsStrictAndDecompressionIsBounded) {
    // The length is given because the literal begins with a zero byte, at which a plain C string
    // would end. Five escaped bytes and the seven of " binary" make 12.
    const std::string bytes("\0\x01\x02\xfe\xff binary", 12);
    // Prefixes of 0 to 12 bytes take in each remainder modulo 3, so encodings with no, one and two
    // padding signs are tried, and the empty input too.
    for (std::size_t n = 0; n <= bytes.size(); ++n) {
        const std::string part = bytes.substr(0, n);
        EXPECT_EQ(RunCodec::DecodeBase64(RunCodec::EncodeBase64(part)).value(), part);
    }
    // The bad inputs have a length that is no multiple of four, padding at the start, in the
    // middle or three signs long, a line break, or a character outside the alphabet.
    for (const std::string bad : {"abc", "ab=c", "a===", "ab\ncd==", "ab$d", "=abc", "abcd=abc"})
        EXPECT_FALSE(RunCodec::DecodeBase64(bad)) << bad;
    // A mebibyte of one letter must pack to under 10000 bytes, more than a hundredfold. A small
    // upload can therefore unfold into a large one, which is why Decompress takes a limit.
    const std::string big(1 << 20, 'x');
    const std::string packed = RunCodec::Compress(big);
    EXPECT_LT(packed.size(), 10000u);
    // The limit is inclusive: exactly the full size passes, and one byte less is refused.
    EXPECT_EQ(RunCodec::Decompress(packed, big.size()).value(), big);
    EXPECT_FALSE(RunCodec::Decompress(packed, big.size() - 1)) << "a bomb stops at the cap";
    // A stream cut in half must give no result at all, not the part that could still be read.
    EXPECT_FALSE(RunCodec::Decompress(packed.substr(0, packed.size() / 2), big.size())) << "truncated";
    EXPECT_FALSE(RunCodec::Decompress("not zlib", 100));
}

// What the writer makes is the text nlohmann's dump makes of the same
// document (keys given in sorted order, as dump writes them), for strings
// that need escaping, any script, and the edges of the numbers.
TEST(JsonWriterTest, WritesWhatTheJsonLibraryWrites) {
    // The string with a nul in it needs its length spelled out. At 15 it also takes in the
    // literal's own terminator, so it holds one nul inside and one at its end.
    const std::vector<std::string> strings = {"", "plain", "quote \" here", "back\\slash", "tab\tnew\nline\r",
                                              std::string("nul\0 and \x01 \x1f \x7f", 15), "Ünïcødé 名前 ١٢٣",
                                              "\b\f"};
    for (const std::string& text : strings) {
        JsonWriter out;
        // The two integers are the ends of the 64-bit range. The lowest has no positive
        // counterpart, so a writer that drops the sign by negating would overflow on it.
        out.BeginObject().Key("a").Int(INT64_MIN).Key("b").Int(INT64_MAX).Key("c").BeginArray();
        out.String(text).Null().Bool(true).Bool(false).BeginObject().EndObject().BeginArray().EndArray().Int(0);
        // The last key starts with z, so it sorts after a, b and c whatever the text is, and it
        // puts the escaping of keys to the test as well as that of values.
        out.EndArray().Key("z" + text).String(text).EndObject();
        // The library reads a braced list as an object only if each element is a pair that starts
        // with a string. The list under c is not of that form, so it becomes an array of seven
        // values.
        const nlohmann::json expected = {{"a", INT64_MIN},
                                         {"b", INT64_MAX},
                                         {"c", {text, nullptr, true, false, nlohmann::json::object(), nlohmann::json::array(), 0}},
                                         {"z" + text, text}};
        // The text is compared byte for byte, which covers spacing and the choice of escapes.
        // Parsing it back then checks the meaning.
        EXPECT_EQ(out.text(), expected.dump()) << "for " << nlohmann::json(text).dump();
        EXPECT_EQ(nlohmann::json::parse(out.text()), expected);
    }
}

TEST(TokensTest, TokensAreRandomAndOnlyTheirOwnDigestMatches) {
    // Two tokens are drawn so that b can be tried against the digest of a. Both have the same
    // form, so a check of form alone would wrongly let it pass.
    const std::string a = Tokens::NewToken(), b = Tokens::NewToken();
    EXPECT_EQ(a.size(), 64u);
    EXPECT_NE(a, b);
    EXPECT_EQ(Tokens::NewPlayerId().size(), 32u);
    EXPECT_TRUE(Tokens::Matches(a, Tokens::Digest(a)));
    EXPECT_FALSE(Tokens::Matches(b, Tokens::Digest(a)));
    EXPECT_FALSE(Tokens::Matches(a, ""));
    EXPECT_NE(Tokens::Digest(a).find_first_not_of('\0'), std::string::npos);
}

TEST(RateLimiterTest, ABurstPassesThenTheRateHolds) {
    // Two a second with a burst of four. The time is passed in, so the test needs no sleep and
    // gives the same result on a slow machine.
    RateLimiter limiter(2.0, 4.0);
    const auto start = RateLimiter::Clock::now();
    int retry = 0, passed = 0;
    // Ten calls at one instant allow no refill, so the first four pass and the rest are refused,
    // each refusal setting retry.
    for (int i = 0; i < 10; ++i) passed += limiter.Allow("a", retry, start);
    EXPECT_EQ(passed, 4);
    EXPECT_GE(retry, 1);
    EXPECT_TRUE(limiter.Allow("b", retry, start)) << "keys are apart";
    // After 600 ms at two a second, 1.2 are back: one passes and 0.2 stay. By 700 ms that has
    // grown to 0.4, short of a whole one, so the next call is refused.
    EXPECT_TRUE(limiter.Allow("a", retry, start + std::chrono::milliseconds(600)));
    EXPECT_FALSE(limiter.Allow("a", retry, start + std::chrono::milliseconds(700)));
}

// Many threads taking from one key at one moment (every connection from one
// address): exactly the burst passes, none twice.
TEST(RateLimiterTest, ThreadsSharingAKeyGetExactlyTheBurst) {
    // Eight threads of 100 calls make 800 tries for 200 places. They share one instant, so nothing
    // is refilled and the expected count is exact.
    RateLimiter limiter(1.0, 200.0);
    const auto now = RateLimiter::Clock::now();
    std::atomic<int> passed{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            // Each thread has its own, since Allow writes to it and a shared one would be a data
            // race.
            int retry = 0;
            for (int i = 0; i < 100; ++i) passed += limiter.Allow("one address", retry, now);
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(passed, 200);
}

TEST(ReadCacheTest, AnAnswerIsKeptUntilAWriteOrItsTimeToLive) {
    using namespace std::chrono_literals;
    // Answers live for one second and at most two are kept. The times are passed in, so the test
    // can step past an expiry without waiting.
    ReadCache cache(1.0, 2);
    const auto t = ReadCache::Clock::now();
    cache.Put("a", cache.generation(), "A", t);
    // The end of the lifetime is exclusive: at 999 ms the answer is still served, at exactly one
    // second it is gone.
    ASSERT_NE(cache.Get("a", t + 999ms), nullptr);
    EXPECT_EQ(*cache.Get("a", t), "A");
    EXPECT_EQ(cache.Get("a", t + 1s), nullptr) << "past its time to live";
    EXPECT_EQ(cache.Get("b", t), nullptr);

    // An answer read before a write but put after it is never served.
    const std::uint64_t before = cache.generation();
    // This plays a reader that noted the generation, read the store and was overtaken by a write.
    // Its Put below carries the old generation and must be dropped, or readers would get the
    // outdated answer for the rest of its lifetime.
    cache.Invalidate();
    EXPECT_EQ(cache.Get("a", t), nullptr) << "a write drops what is kept";
    cache.Put("a", before, "old", t);
    EXPECT_EQ(cache.Get("a", t), nullptr);
    cache.Put("a", cache.generation(), "new", t);
    EXPECT_EQ(*cache.Get("a", t), "new");

    // Full: a new key waits until what is kept has gone stale.
    cache.Put("b", cache.generation(), "B", t);
    // Both places are held by a and b from time t, so at 500 ms c is turned away without an error.
    // At 1500 ms both are past their second, and c finds room.
    cache.Put("c", cache.generation(), "C", t + 500ms);
    EXPECT_EQ(cache.Get("c", t + 500ms), nullptr);
    cache.Put("c", cache.generation(), "C", t + 1500ms);
    EXPECT_EQ(*cache.Get("c", t + 1500ms), "C");

    ReadCache off(0);
    off.Put("a", off.generation(), "A", t);
    EXPECT_EQ(off.Get("a", t), nullptr) << "a time to live of 0 keeps nothing";
}

TEST(BoardConfigTest, FlagsAreReadAndBadOnesNamed) {
    // Not const, because reading maxSeconds with [] below may insert into the map.
    BoardConfig c = BoardConfig::Parse({"--port", "0", "--postgres", "postgresql://x/y", "--game-versions", "1,3",
                                        "--max-seconds", "Survival=60", "--workers", "2"});
    EXPECT_EQ(c.port, 0);
    EXPECT_EQ(c.gameVersions, (std::vector<int>{1, 3}));
    EXPECT_EQ(c.maxSeconds["Survival"], 60);
    EXPECT_EQ(c.workers, 2);
    // The flag may be repeated: the values add up in the order given, and the last does not
    // replace the first.
    EXPECT_EQ(BoardConfig::Parse({"--allow-origin", "https://a.example:8443", "--allow-origin", "*"}).allowOrigins,
              (std::vector<std::string>{"https://a.example:8443", "*"}));
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // Each message is only a fragment to look for, so the wording around it can change freely. An
    // origin is a scheme, a host and perhaps a port, so a trailing slash is refused just as a
    // missing scheme is.
    const std::vector<Case> cases = {
        {{"--port"}, "flag '--port' needs a value"},
        {{"--port", "70000"}, "flag '--port' needs a number"},
        {{"--fast"}, "unknown flag '--fast'"},
        {{"--max-seconds", "Golf=3"}, "flag '--max-seconds' needs MODE=S"},
        {{"--postgres-read", "x"}, "needs '--postgres' too"},
        {{"--workers", "1.5"}, "needs a whole number"},
        {{"--allow-origin", "https://play.example/"}, "needs * or scheme://host[:port]"},
        {{"--allow-origin", "play.example"}, "needs * or scheme://host[:port]"},
    };
    for (const Case& k : cases) {
        // Only std::invalid_argument counts as a refusal. Another exception type would leave the
        // loop and fail the test, and a Parse that returns is reported by the line after it.
        try {
            BoardConfig::Parse(k.args);
            ADD_FAILURE() << "accepted " << k.args[0];
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(k.message), std::string::npos) << e.what();
        }
    }
}

}  // namespace
