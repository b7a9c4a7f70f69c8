// The server program end to end on its embedded store: registration,
// verified submissions of each mode (and the tampered ones refused), reads,
// downloads, the limits on abusive clients and the graceful stop.
#include <algorithm>
#include <functional>
#include <future>

#include "board/BoardTestSupport.h"
#include "board/RunCodec.h"

using namespace BoardTest;
using Vornik::Board::RunCodec;

namespace {


// What the game's own playback makes of a run, asked of the verifier directly.
Json Playback(const std::string& run) {
    // Goes through files and a shell so that the verifier runs as its own process and gets the run
    // on standard input. A directory of its own per call keeps the two files apart. Output that is
    // not JSON makes the parse throw, which fails the calling test.
    const std::string dir = TempDir("playback");
    // The unnamed stream is destroyed at the end of this statement, so the run is flushed and
    // closed before the shell opens it for reading.
    std::ofstream(dir + "/run") << run;
    Shell(VerifierBin() + " < " + dir + "/run > " + dir + "/out");
    return Json::parse(ReadFile(dir + "/out"));
}

// Whatever is in more goes after the defaults, so an option may stand twice on the command line
// and the later one has to win. The busy test relies on this: its --rate-submit 0.01 follows the
// million given here, and it expects refusals.
std::vector<std::string> ServerArgs(const std::string& data, std::vector<std::string> more = {}) {
    // Sanitizer builds of the game play slower: generous limits here; the
    // limits themselves are tested with tight ones. A player's burst is ten
    // submissions: at a thousand a second a test's fifteen bad ones in a row
    // emptied it on an optimised build (they came faster than one a
    // millisecond), so a million.
    std::vector<std::string> args = {"--data", data, "--verifier", VerifierBin(), "--cpu-limit", "120", "--wall-limit", "240",
                                     "--rate-submit", "1000000"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// The score travels as a double, so whole scores reach the server in floating-point form and still
// have to be accepted, while 1.5 is refused. The run is sent as base64 because its bytes need not
// be valid JSON text. The same player and key together mark a repeat of an earlier submission, so
// new ones need a new key.
Json Submission(const Player& p, double score, const std::string& run, const std::string& key, int version = 1) {
    return {{"player", p.id}, {"score", score}, {"version", version}, {"run", RunCodec::EncodeBase64(run)}, {"key", key}};
}

// The replay with one press moved: a different game from the same start.
std::string Tampered(std::string run) {
    // Both texts have the same length and differ in one digit, so the press comes 0.4 earlier and
    // the rest of the replay keeps its place. This works on the replay's exact spelling: a changed
    // recording has to bring a press that matches it.
    const std::string from = "\"at\": 9.85, \"press\": \"up\"", to = "\"at\": 9.45, \"press\": \"up\"";
    const std::size_t at = run.find(from);
    // Throwing here keeps an unchanged run from being passed off as a tampered one.
    if (at == std::string::npos) throw std::runtime_error("the run has no press to move");
    return run.replace(at, from.size(), to);
}

// One player sends everything, so rank 1 is expected for each accepted run. The honest runs stand
// first in the table on purpose: the refused ones then arrive at boards that already hold an
// entry, which must come through unchanged.
TEST(ServerTest, HonestRunsOfEachModeAreAcceptedAndTamperedOnesRefused) {
    const std::string dir = TempDir("verify");
    BoardProcess server(ServerArgs(dir + "/data"));
    Client client(server.port());
    Player player = Register(client, "Taro");

    struct Case {
        const char* what;
        int board;
        std::string run;
        int scoreChange;  // added to the score the honest playback gives
        int status;
        const char* reason;
    };
    const std::string timeAttack = RunFile("timeattack.run"), choiwari = RunFile("choiwari.run"),
                      survival = RunFile("survival.run");
    const std::vector<Case> cases = {
        {"honest Time Attack", 0, timeAttack, 0, 200, ""},
        {"honest Survival", 1, survival, 0, 200, ""},
        {"honest Choiwari", 2, choiwari, 0, 200, ""},
        {"tampered score", 0, timeAttack, +1, 422, "mismatch"},
        {"tampered score, far off", 2, choiwari, 999999, 422, "mismatch"},
        {"a Choiwari run on the Time Attack board", 0, choiwari, 0, 422, "wrong mode"},
        {"a Time Attack run on the Survival board", 1, timeAttack, 0, 422, "wrong mode"},
        {"not a run", 0, "garbage\n", 0, 422, "malformed"},
    };
    // Board number to honest score, filled as the runs are accepted. The moved-press submission
    // and the final look at the boards both take their expected scores from here.
    std::map<int, std::int64_t> accepted;
    int n = 0;
    for (const Case& c : cases) {
        // Text that is not a run has no playback to ask for a score, so it claims a made-up 5. The
        // wrong-mode cases claim the true score of their run, which leaves the mode as the one
        // thing to refuse.
        const std::int64_t honest = c.run == "garbage\n" ? 5 : Playback(c.run)["score"].get<std::int64_t>();
        // A fresh key for each case, k1 to k8. With a key that was already accepted the server
        // would repeat its first answer instead of judging the new run.
        Reply reply = client.Post("/v1/boards/" + std::to_string(c.board) + "/submissions",
                                  Submission(player, static_cast<double>(honest + c.scoreChange), c.run, "k" + std::to_string(++n)),
                                  player.auth());
        EXPECT_EQ(reply.status, c.status) << c.what << ": " << reply.body;
        if (c.status == 200) {
            EXPECT_EQ(reply.json["accepted"], true) << c.what;
            EXPECT_EQ(reply.json["ranks"]["all"]["rank"], 1) << c.what;
            EXPECT_EQ(reply.json["ranks"]["day"]["rank"], 1) << c.what;
            EXPECT_EQ(reply.json["ranks"]["week"]["best"], honest) << c.what;
            accepted[c.board] = honest;
        } else {
            EXPECT_EQ(reply.json["accepted"], false) << c.what;
            EXPECT_EQ(reply.json["reason"], c.reason) << c.what << ": " << reply.body;
        }
    }
    // A moved press changes the game: the honest run's score no longer fits.
    const std::string tampered = RunOf(Tampered(ReplayFile("timeattack.run")));
    // Guards the check that follows: if the moved press happened to give the same score, the
    // claimed score would still fit and a refusal could not be expected. ASSERT stops the test
    // here rather than letting it report a misleading failure.
    ASSERT_NE(Playback(tampered)["score"], Playback(timeAttack)["score"]) << "the tampered input must change the game";
    // Claims the score of the untouched run for the changed one. It was stored by the first case
    // of the table, so this has to come after the loop.
    Reply moved = client.Post("/v1/boards/0/submissions", Submission(player, static_cast<double>(accepted[0]), tampered, "moved"),
                              player.auth());
    EXPECT_EQ(moved.status, 422);
    EXPECT_EQ(moved.json["reason"], "mismatch");

    // Only the three honest runs are on the boards.
    for (const auto& [board, score] : accepted) {
        Reply top = client.Get("/v1/boards/" + std::to_string(board) + "/top?period=all");
        ASSERT_EQ(top.status, 200);
        ASSERT_EQ(top.json["entries"].size(), 1u) << top.body;
        // The number of entries alone would not show a tampered score getting in, because a player
        // holds one entry per board. Honest plus one would have replaced the honest score as the
        // better one, and this comparison would catch that.
        EXPECT_EQ(top.json["entries"][0]["score"], score);
        EXPECT_EQ(top.json["entries"][0]["name"], "Taro");
        // The stored run is the submitted one, byte for byte.
        Reply run = client.Get("/v1/runs/" + std::to_string(top.json["entries"][0]["run"].get<long>()));
        ASSERT_EQ(run.status, 200);
        EXPECT_EQ(RunCodec::DecodeBase64(run.json["data"]).value(),
                  board == 0 ? timeAttack : board == 1 ? survival : choiwari);
        EXPECT_EQ(run.json["board"], board);
    }
}

// Three players send the same run, so all scores are equal and only the order of arrival separates
// the entries: P0, P1, P2. The checks on neighbours and pages below count on that order, so the
// submissions must stay one after another.
TEST(ServerTest, ReadsRankPlayersAcrossPeriodsWithNeighbours) {
    const std::string dir = TempDir("reads");
    BoardProcess server(ServerArgs(dir + "/data"));
    Client client(server.port());
    const std::string run = RunFile("survival.run");
    const std::int64_t score = Playback(run)["score"];
    std::vector<Player> players;
    for (int i = 0; i < 3; ++i) {
        players.push_back(Register(client, "P" + std::to_string(i)));
        // All three use the key "a". Keys are counted per player, so none of these is taken for a
        // repeat of another.
        Reply r = client.Post("/v1/boards/1/submissions", Submission(players.back(), static_cast<double>(score), run, "a"),
                              players.back().auth());
        ASSERT_EQ(r.status, 200) << r.body;
        EXPECT_EQ(r.json["ranks"]["all"]["rank"], 1) << "equal scores share the first rank";
    }
    Reply around = client.Get("/v1/boards/1/players/" + players[1].id + "?period=week&neighbours=5");
    ASSERT_EQ(around.status, 200) << around.body;
    EXPECT_EQ(around.json["entry"]["rank"], 1);
    // Five neighbours were asked for on either side, but P1 stands in the middle of three. The
    // lists simply come out shorter where the board ends.
    ASSERT_EQ(around.json["above"].size(), 1u);
    EXPECT_EQ(around.json["above"][0]["player"], players[0].id) << "the earlier submission is listed first";
    ASSERT_EQ(around.json["below"].size(), 1u);
    // A rank is one more than the number of higher scores. All three entries beat 0, which gives 3
    // + 1 = 4, and none beats score + 1, which gives 1. Neither score has to be on the board.
    EXPECT_EQ(client.Get("/v1/boards/1/rank?score=0&period=day").json["rank"], 4);
    EXPECT_EQ(client.Get("/v1/boards/1/rank?score=" + std::to_string(score + 1)).json["rank"], 1);

    Reply page1 = client.Get("/v1/boards/1/top?limit=2");
    ASSERT_EQ(page1.json["entries"].size(), 2u);
    // The next value of one page is handed back unchanged as after. Three entries at two a page
    // make pages of 2 and 1, and a null next marks the end.
    Reply page2 = client.Get("/v1/boards/1/top?limit=2&after=" + page1.json["next"].get<std::string>());
    ASSERT_EQ(page2.json["entries"].size(), 1u);
    EXPECT_EQ(page2.json["entries"][0]["player"], players[2].id);
    EXPECT_TRUE(page2.json["next"].is_null());
    EXPECT_TRUE(client.Get("/v1/boards/1/top?period=day&date=2001-01-01").json["entries"].empty()) << "a past day";
    // P1 and P2 do stand below P0, but this query does not ask for neighbours, so the list stays
    // empty.
    EXPECT_TRUE(client.Get("/v1/boards/1/players/" + players[0].id + "?period=all").json["below"].empty());

    // Rename: the new name shows on the board, also on a page read (and
    // kept) before; another player's token cannot.
    EXPECT_EQ(client.Get("/v1/boards/1/top").json["entries"][0]["name"], "P0");
    // The name is sent with full-width letters, leading spaces and a double space inside. It comes
    // back in plain letters, trimmed and with single spaces, so the name kept is the tidied one
    // and not the bytes sent.
    Reply renamed = client.Send("PUT", "/v1/players/" + players[0].id + "/name", Json{{"name", "  Ｎｅｗ  Name"}}.dump(),
                                players[0].auth());
    ASSERT_EQ(renamed.status, 200) << renamed.body;
    EXPECT_EQ(renamed.json["name"], "New Name");
    // The token is a valid one but belongs to P1, while the path names P0. The board read that
    // follows must therefore show the first rename and not "X".
    EXPECT_EQ(client.Send("PUT", "/v1/players/" + players[0].id + "/name", Json{{"name", "X"}}.dump(), players[1].auth()).status, 401);
    EXPECT_EQ(client.Get("/v1/boards/1/top").json["entries"][0]["name"], "New Name");
    Reply info = client.Get("/v1/info");
    EXPECT_EQ(info.json["versions"], Json::array({1}));
    EXPECT_EQ(client.Get("/health").json["status"], "ok");
    // Every request was logged, the tokens never.
    const std::string log = server.log();
    EXPECT_NE(log.find("GET /v1/info 200"), std::string::npos) << log;
    for (const Player& p : players) EXPECT_EQ(log.find(p.token), std::string::npos);
}

TEST(ServerTest, BadRequestsGetAClearErrorAndChangeNothing) {
    const std::string dir = TempDir("bad");
    BoardProcess server(ServerArgs(dir + "/data"));
    Client client(server.port());
    Player p = Register(client, "Hana");
    Player other = Register(client, "Ken");
    const std::string run = RunFile("timeattack.run");
    const double score = Playback(run)["score"].get<double>();
    // Bodies of the bad submissions are copies of this valid one with a single field replaced, so
    // the replaced field is what the expected error is about.
    const Json good = Submission(p, score, run, "good");
    // Copies good on each call, so one case cannot leak into the next, and returns text because
    // the table also holds bodies that are not JSON at all.
    auto with = [&](const char* key, Json value) {
        Json body = good;
        body[key] = std::move(value);
        return body.dump();
    };
    struct Case {
        const char* what;
        std::string method, target, body;
        std::vector<std::pair<std::string, std::string>> headers;
        int status;
        const char* error;
    };
    const auto auth = p.auth();
    // Some values need a second look. The long name has 13 letters, the bad one hides a zero-width
    // space between a and b, and the huge score becomes 10 to the 18th when rounded to a double.
    // The player id with %27 decodes to 1' OR '1'='1 and has to be looked up as plain text, which
    // finds nobody.
    const std::vector<Case> cases = {
        {"not JSON", "POST", "/v1/boards/0/submissions", "{\"player\":", auth, 400, "malformed"},
        {"deeply nested", "POST", "/v1/boards/0/submissions", std::string(5000, '[') + std::string(5000, ']'), auth, 400, "malformed"},
        {"no token", "POST", "/v1/boards/0/submissions", good.dump(), {}, 401, "no token"},
        {"another player's token", "POST", "/v1/boards/0/submissions", good.dump(), other.auth(), 401, "bad token"},
        {"a made-up token", "POST", "/v1/boards/0/submissions", good.dump(), {{"Authorization", "Bearer " + std::string(64, 'a')}}, 401, "bad token"},
        {"unknown board", "POST", "/v1/boards/3/submissions", good.dump(), auth, 404, "unknown board"},
        {"board not a number", "GET", "/v1/boards/x/top", "", {}, 404, "unknown board"},
        {"future version", "POST", "/v1/boards/0/submissions", with("version", 2), auth, 422, "unsupported version"},
        // 2^32 + 1 would wrap to the supported version 1 in an int.
        {"version past int", "POST", "/v1/boards/0/submissions", with("version", 4294967297LL), auth, 400, "malformed"},
        {"version past int64", "POST", "/v1/boards/0/submissions", with("version", UINT64_MAX), auth, 400, "malformed"},
        {"fractional score", "POST", "/v1/boards/0/submissions", with("score", 1.5), auth, 400, "malformed"},
        {"negative score", "POST", "/v1/boards/0/submissions", with("score", -1), auth, 400, "malformed"},
        {"huge score", "POST", "/v1/boards/0/submissions", with("score", 999999999999999999.0), auth, 400, "malformed"},
        {"score as text", "POST", "/v1/boards/0/submissions", with("score", "1562"), auth, 400, "malformed"},
        {"run not base64", "POST", "/v1/boards/0/submissions", with("run", "%%%%"), auth, 400, "malformed"},
        {"no key", "POST", "/v1/boards/0/submissions", with("key", ""), auth, 400, "malformed"},
        {"key with quotes", "POST", "/v1/boards/0/submissions", with("key", "a'; DROP TABLE entries; --"), auth, 400, "malformed"},
        {"bad name", "POST", "/v1/players", Json{{"name", "a\u200bb"}}.dump(), {}, 400, "bad name"},
        {"long name", "POST", "/v1/players", Json{{"name", "abcdefghijklm"}}.dump(), {}, 400, "bad name"},
        {"name not text", "POST", "/v1/players", Json{{"name", 5}}.dump(), {}, 400, "malformed"},
        {"bad period", "GET", "/v1/boards/0/top?period=year", "", {}, 400, "bad period"},
        {"bad limit", "GET", "/v1/boards/0/top?limit=1000", "", {}, 400, "bad limit"},
        {"bad cursor", "GET", "/v1/boards/0/top?after=1.2.3", "", {}, 400, "bad cursor"},
        {"bad encoding", "GET", "/v1/boards/0/top?period=%zz", "", {}, 400, "malformed"},
        {"SQL in a player id", "GET", "/v1/boards/0/players/1%27%20OR%20%271%27=%271", "", {}, 404, "unknown player"},
        {"unknown run", "GET", "/v1/runs/999", "", {}, 404, "unknown run"},
        {"wrong method", "DELETE", "/v1/boards/0/top", "", {}, 405, "method not allowed"},
        {"unknown path", "GET", "/v2/anything", "", {}, 404, "not found"},
    };
    for (const Case& c : cases) {
        Reply reply = client.Send(c.method, c.target, c.body, c.headers);
        EXPECT_EQ(reply.status, c.status) << c.what << ": " << reply.body;
        // A request that could not be handled explains itself under "error", a judged and refused
        // submission under "reason". Taking whichever is present lets one column of the table
        // cover both.
        EXPECT_EQ(reply.json.value("error", reply.json.value("reason", "")), c.error) << c.what << ": " << reply.body;
    }
    EXPECT_TRUE(client.Get("/v1/boards/0/top").json["entries"].empty()) << "nothing reached the board";
    // The good submission still goes through, once, however often it is sent.
    Reply first = client.Post("/v1/boards/0/submissions", good, auth);
    // The same body and key once more. Refused bodies above carried this key too, so a refusal
    // must not use it up: the first valid one is still judged afresh, and from then on the key
    // gives back the stored run.
    Reply again = client.Post("/v1/boards/0/submissions", good, auth);
    ASSERT_EQ(first.status, 200) << first.body;
    EXPECT_EQ(again.status, 200);
    EXPECT_EQ(again.json["replayed"], true);
    EXPECT_EQ(again.json["run"], first.json["run"]);
    EXPECT_EQ(client.Get("/v1/boards/0/top").json["entries"].size(), 1u);
}

// The limits are set low enough to be hit within a few seconds. The parts use separate
// connections, since the server may close one after refusing a request on it.
TEST(ServerTest, AbusiveClientsAreCappedTimedOutAndRateLimited) {
    const std::string dir = TempDir("limits");
    BoardProcess server(ServerArgs(dir + "/data", {"--max-body", "4096", "--idle-timeout", "0.5", "--request-timeout",
                                                   "1", "--rate-address", "20"}));
    {
        Client client(server.port());
        // 5000 bytes against a cap of 4096. The answer has to arrive even though the connection is
        // given up afterwards.
        Reply big = client.Send("POST", "/v1/players", std::string(5000, ' '));
        EXPECT_EQ(big.status, 413) << big.body;
        EXPECT_FALSE(big.keepAlive);
    }
    {
        Client client(server.port());
        Reply headers = client.Send("GET", "/v1/info", "", {{"X-Padding", std::string(9000, 'x')}});
        EXPECT_EQ(headers.status, 431);
    }
    // Writes raw bytes past the HTTP client and waits for the server's next move. True means that
    // the connection ended, seen as an error from the read, and did so in time. If the server sent
    // even one byte, ec stays clear and the result is false.
    auto closedWithin = [&](const std::string& send, double seconds) {
        Client client(server.port());
        boost::asio::write(client.stream().socket(), boost::asio::buffer(send));
        const auto start = std::chrono::steady_clock::now();
        char c;
        boost::system::error_code ec;
        client.stream().socket().read_some(boost::asio::buffer(&c, 1), ec);
        const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return ec && waited < seconds;
    };
    // Nothing is sent here, so the idle limit of 0.5 applies. The next line sends headers without
    // the blank line that would end them, so the request limit of 1 applies. Three seconds leave
    // room for a slow machine in both.
    EXPECT_TRUE(closedWithin("", 3.0)) << "an idle connection is dropped";
    EXPECT_TRUE(closedWithin("GET /v1/info HTTP/1.1\r\nHost: x\r\n", 3.0)) << "a request that never ends is dropped";
    {
        // Keep-alive: one connection carries many requests until the rate limit.
        Client client(server.port());
        int ok = 0, limited = 0;
        std::string retry;
        for (int i = 0; i < 60; ++i) {
            Reply r = client.Get("/v1/info");
            ok += r.status == 200;
            if (r.status == 429) {
                ++limited;
                retry = r.retryAfter;
            }
        }
        // How many get through depends on how much allowance comes back while the loop runs, hence
        // a range and not one number. The lower bound lies above the rate of 20 because a burst is
        // let through first.
        EXPECT_GE(ok, 30);
        EXPECT_LE(ok, 50);
        EXPECT_GT(limited, 0);
        EXPECT_FALSE(retry.empty());
        EXPECT_EQ(client.Get("/health").status, 200) << "health is never limited";
    }
}

// With one worker and one waiting place, six submissions at once cannot all be held. Those that
// find no place must be told so at once, with a time to retry, and not be left waiting.
TEST(ServerTest, AFullQueueAnswersBusyAndEachPlayerIsRateLimited) {
    const std::string dir = TempDir("busy");
    BoardProcess server(ServerArgs(dir + "/data", {"--workers", "1", "--queue", "1"}));
    Client setup(server.port());
    const std::string run = RunFile("choiwari.run");
    const double score = Playback(run)["score"].get<double>();
    std::vector<Player> players;
    // Six different players, so that neither the limit per player nor the shared key "x" can
    // affect the outcome. What is left to decide it is the queue.
    for (int i = 0; i < 6; ++i) players.push_back(Register(setup, "B" + std::to_string(i)));
    std::vector<std::future<Reply>> replies;
    // std::launch::async is needed for the overlap. With the default policy the calls may be put
    // off until get() and run one after another, and the queue would never fill. Each call opens
    // its own connection for the same reason.
    for (const Player& p : players)
        replies.push_back(std::async(std::launch::async, [&, p] {
            Client client(server.port());
            return client.Post("/v1/boards/2/submissions", Submission(p, score, run, "x"), p.auth());
        }));
    int accepted = 0, busy = 0;
    for (auto& f : replies) {
        Reply r = f.get();
        accepted += r.status == 200;
        if (r.status == 503) {
            ++busy;
            EXPECT_EQ(r.json["error"], "busy");
            EXPECT_FALSE(r.retryAfter.empty());
        }
    }
    // Timing decides how many are accepted, so at least one of each kind is asked for. The sum of
    // six then shows that no submission got some third answer or was lost.
    EXPECT_GE(accepted, 1);
    EXPECT_GE(busy, 1);
    EXPECT_EQ(accepted + busy, 6);
    server.Stop();

    // At 0.01 a second one submission comes back after a hundred seconds, so practically nothing
    // is refilled during the loop. Of the 12 sent, 10 use up the burst and 2 are turned away. The
    // run "x" cannot be accepted, which shows that refused submissions count against the limit
    // too.
    BoardProcess limited(ServerArgs(dir + "/data2", {"--rate-submit", "0.01"}));
    Client client(limited.port());
    Player p = Register(client, "Quick");
    int tooMany = 0;
    for (int i = 0; i < 12; ++i)
        tooMany += client.Post("/v1/boards/2/submissions", Submission(p, score, "x", "r" + std::to_string(i)), p.auth()).status == 429;
    EXPECT_EQ(tooMany, 2) << "a burst of 10, then the rate";
}

TEST(ServerTest, WebPagesOfAnAllowedOriginMayCallTheApiAndOthersMayNot) {
    const std::string dir = TempDir("cors");
    BoardProcess server(ServerArgs(dir + "/data", {"--allow-origin", "https://play.example"}));
    Client client(server.port());
    // What a browser sends by itself before a page's real POST. It carries no token, so the server
    // has to answer it before it asks for one.
    const std::vector<std::pair<std::string, std::string>> preflight = {
        {"Origin", "https://play.example"}, {"Access-Control-Request-Method", "POST"},
        {"Access-Control-Request-Headers", "authorization, content-type"}};
    Reply allowed = client.Send("OPTIONS", "/v1/boards/0/submissions", "", preflight);
    EXPECT_EQ(allowed.status, 204);
    EXPECT_EQ(allowed.headers["access-control-allow-origin"], "https://play.example");
    EXPECT_NE(allowed.headers["access-control-allow-methods"].find("POST"), std::string::npos);
    EXPECT_NE(allowed.headers["access-control-allow-headers"].find("Authorization"), std::string::npos);
    Reply read = client.Send("GET", "/v1/boards/0/top", "", {{"Origin", "https://play.example"}});
    EXPECT_EQ(read.status, 200);
    EXPECT_EQ(read.headers["access-control-allow-origin"], "https://play.example");
    // Tells caches that the answer depends on the Origin header. Without it a shared cache could
    // hand one origin's answer to a page of another.
    EXPECT_EQ(read.headers["vary"], "Origin");

    Reply other = client.Send("OPTIONS", "/v1/boards/0/submissions", "", {{"Origin", "https://evil.example"}});
    EXPECT_EQ(other.status, 403);
    EXPECT_EQ(other.headers.count("access-control-allow-origin"), 0u);
    // An ordinary read is not checked for its status here, just for the missing header. Without
    // that header the browser keeps the answer from the page.
    EXPECT_EQ(client.Send("GET", "/v1/info", "", {{"Origin", "https://evil.example"}}).headers.count("access-control-allow-origin"),
              0u);
    EXPECT_NE(server.log().find("OPTIONS /v1/boards/0/submissions 204"), std::string::npos) << server.log();
}

// A playback is cut off at its CPU-time limit and at its wall-clock limit,
// and the run is refused as too long; the server goes on serving.
TEST(ServerTest, APlaybackPastItsLimitsIsStoppedAndTheRunRefused) {
    const std::string dir = TempDir("limits-cpu");
    // Each case trips one limit and leaves the other far off, so that a
    // loaded machine (a spinning verifier getting little CPU) cannot trip the
    // other one first.
    struct Case {
        const char* what;
        const char* script;  // a verifier that never answers
        const char* cpuLimit;
        const char* wallLimit;
        double wallLimitSeconds;
        const char* detail;
    };
    // The loop uses shell built-ins alone, so the CPU time is spent in the very process the server
    // started. With exec the shell turns into sleep, so stopping that process leaves no child
    // behind. Sleeping costs almost no CPU time, so the wall-clock limit is the one it meets.
    const std::vector<Case> cases = {
        {"spins", "while :; do :; done", "1", "60", 60, "CPU time"},
        {"sleeps", "exec sleep 90", "20", "2", 2, "took longer"},
    };
    for (const Case& c : cases) {
        const std::string verifier = dir + "/" + c.what + ".sh";
        std::ofstream(verifier) << "#!/bin/sh\n" << c.script << "\n";
        std::filesystem::permissions(verifier, std::filesystem::perms::owner_all);
        // ServerArgs is not used because its limits are generous. The game versions are given
        // outright, since these scripts never answer a question about them.
        BoardProcess server({"--data", dir + "/data-" + c.what, "--verifier", verifier, "--game-versions", "1",
                             "--cpu-limit", c.cpuLimit, "--wall-limit", c.wallLimit});
        Client client(server.port());
        Player p = Register(client, "Slow");
        const auto start = std::chrono::steady_clock::now();
        // Any text will do as the run and any number as the score, because neither script reads
        // its input.
        Reply r = client.Post("/v1/boards/0/submissions", Submission(p, 10, "run", "k"), p.auth());
        const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(r.status, 422) << c.what << ": " << r.body;
        EXPECT_EQ(r.json["reason"], "too long") << c.what;
        EXPECT_NE(r.json.value("detail", "").find(c.detail), std::string::npos) << r.body;
        // The ten seconds are slack for a loaded machine. The sleeping case must answer in under
        // 12 seconds, far short of the 90 its script would take.
        EXPECT_LT(waited, c.wallLimitSeconds + 10) << c.what;  // stopped, not left to run on
        EXPECT_EQ(client.Get("/health").status, 200);
    }
}

// The order of steps is the point: the verifier reports that it has begun, the signal is sent, the
// server stops taking connections, and only then may the verifier go on. The answer must still be
// 200, and the entry must be there after a new start.
TEST(ServerTest, SigtermLetsASubmissionInVerificationFinishAndKeepsIt) {
    const std::string dir = TempDir("stop");
    // The verifier waits for the test's word before it plays the run, so
    // that the stop surely comes while the submission is being verified
    // (a quick build plays a whole game in less time than any fixed wait).
    const std::string verifier = dir + "/held-verifier.sh";
    // (The server's own question at start, --versions, is answered at once.)
    std::ofstream(verifier) << "#!/bin/sh\n[ \"$1\" = --versions ] || {\n  touch '" << dir << "/started'\n  while [ ! -e '"
                            << dir << "/go' ]; do sleep 0.02; done\n}\nexec '" << VerifierBin() << "' \"$@\"\n";
    std::filesystem::permissions(verifier, std::filesystem::perms::owner_all);
    // The held verifier takes the real one's place in the list, so the server never gets to see
    // the path from the defaults.
    std::vector<std::string> args = ServerArgs(dir + "/data");
    *std::next(std::find(args.begin(), args.end(), "--verifier")) = verifier;
    auto server = std::make_unique<BoardProcess>(args, dir);
    Client client(server->port());
    Player p = Register(client, "Late");
    const std::string run = RunFile("timeattack.run");
    // Asks the real verifier directly, not the held one, so this does not wait for the go file.
    const double score = Playback(run)["score"].get<double>();
    auto pending = std::async(std::launch::async, [&] {
        Client c(server->port());
        return c.Post("/v1/boards/0/submissions", Submission(p, score, run, "late"), p.auth());
    });
    // Polls until done() holds, for 30 seconds at most. When the time runs out, ASSERT_LT records
    // the failure and leaves just this lambda. The test then goes on to write the go file, which
    // releases the held verifier.
    const auto waitFor = [](const std::function<bool()>& done, const char* what) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done()) {
            ASSERT_LT(std::chrono::steady_clock::now(), until) << what;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    };
    // A signal sent any sooner could reach the server before it had taken the submission, and
    // there would be nothing to finish.
    waitFor([&] { return std::filesystem::exists(dir + "/started"); }, "the verification did not start");
    kill(server->pid(), SIGTERM);
    // A stopping server takes no new connection: then the stop has begun.
    waitFor(
        [&] {
            try {
                // Creating the client opens the connection, so getting past this line means the
                // server still listens. A refused connection throws and ends the wait.
                Client probe(server->port());
                return false;
            } catch (const std::exception&) {
                return true;
            }
        },
        "the server went on taking connections after SIGTERM");
    // The script looks at whether the file exists and not at what is in it.
    std::ofstream(dir + "/go").put('1');
    Reply reply = pending.get();
    EXPECT_EQ(reply.status, 200) << reply.body;
    EXPECT_FALSE(reply.keepAlive) << "a stopping server closes the connection after the answer";
    EXPECT_EQ(server->Stop(), 0) << server->log();
    EXPECT_NE(server->log().find("stopped"), std::string::npos);
    // Starts again with the same arguments and so on the same data directory. The entry read below
    // can therefore only have come from disk. The port is asked for anew, as it may have changed.
    server->Start();
    Client after(server->port());
    EXPECT_EQ(after.Get("/v1/boards/0/top").json["entries"].size(), 1u);
}

}  // namespace
