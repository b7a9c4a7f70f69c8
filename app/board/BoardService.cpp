/*
 * Answers the leaderboard's HTTP API: players register and rename themselves, read ranked pages
 * and stored runs, and submit scores. Handle applies a per-address limit and routes the request;
 * reads are answered before it returns. A submission first passes the cheap checks, then goes to a
 * worker pool, where a job replays the run, compares it with the claim, stores it and sends the
 * reply. Top pages sit in a cache that a rename or a newly stored score invalidates. Store
 * failures become 503 or 507 answers.
 */
#include "board/BoardService.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <climits>
#include <cmath>
#include <map>

#include "board/DisplayName.h"
#include "board/JsonWriter.h"
#include "board/Periods.h"
#include "board/RankBuckets.h"
#include "board/RunCodec.h"
#include "board/Store.h"
#include "board/Tokens.h"
#include "board/Verifier.h"
#include "board/VerifyPool.h"

namespace Vornik::Board {

namespace {

using Json = nlohmann::json;

// The error texts in Top and Around spell these two limits out as 100 and 50, so change them
// together.
constexpr int kMaxPage = 100;
constexpr int kMaxNeighbours = 50;
constexpr int kMaxDepth = 16;

// An empty detail is left out of the body, so a client cannot count on that key. Callers that want
// the client to wait set retryAfter on the result.
ApiResponse Error(int status, const std::string& error, const std::string& detail = {}) {
    Json body = {{"error", error}};
    if (!detail.empty()) body["detail"] = detail;
    return {status, body.dump(), 0};
}

// The answer for a run that was checked and not accepted. Its keys are "accepted" and "reason"
// where Error has "error", so a client can tell the two kinds of 422 apart.
ApiResponse Rejected(const std::string& reason, const std::string& detail) {
    return {422, Json{{"accepted", false}, {"reason", reason}, {"detail", detail}}.dump(), 0};
}

ApiResponse Ok(const Json& body, int status = 200) { return {status, body.dump(), 0}; }

ApiResponse StoreFailure(const StoreError& error) {
    // A full store gets no retry time; other store failures ask the client to come back in 2
    // seconds.
    if (error.kind() == StoreError::Kind::Full) return Error(507, "storage full", error.what());
    ApiResponse response = Error(503, "storage unavailable", error.what());
    response.retryAfter = 2;
    return response;
}

// Starts at 1 to skip the leading slash. "/v1/info" gives "v1" and "info"; "/v1/info/" gives a
// third, empty part and so matches no two-part route. The parts are not percent-decoded.
std::vector<std::string> SplitPath(const std::string& path) {
    std::vector<std::string> parts;
    for (std::size_t start = 1; start <= path.size();) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Empty when a '%' lacks two hex digits after it. "%41" gives 4 * 16 + 1 = 65, the letter A; "%4"
// fails because i + 2 reaches the size. A plus becomes a space, as in form encoding, so a literal
// plus has to be sent as %2B.
std::optional<std::string> PercentDecode(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') out.push_back(' ');
        else if (text[i] != '%') out.push_back(text[i]);
        else {
            if (i + 2 >= text.size()) return std::nullopt;
            const int high = HexDigit(text[i + 1]), low = HexDigit(text[i + 2]);
            if (high < 0 || low < 0) return std::nullopt;
            out.push_back(static_cast<char>(high * 16 + low));
            i += 2;
        }
    }
    return out;
}

// Splits on '&' and '=' before decoding, so an encoded %26 stays inside its value. A key without
// '=' gets an empty value, and a repeated key keeps its last one: "limit=5&limit=9" means 9.
std::optional<std::map<std::string, std::string>> ParseQuery(const std::string& query) {
    std::map<std::string, std::string> values;
    for (std::size_t start = 0; start < query.size();) {
        std::size_t end = query.find('&', start);
        if (end == std::string::npos) end = query.size();
        const std::string pair = query.substr(start, end - start);
        const std::size_t eq = pair.find('=');
        auto key = PercentDecode(pair.substr(0, eq));
        auto value = PercentDecode(eq == std::string::npos ? "" : pair.substr(eq + 1));
        if (!key || !value) return std::nullopt;
        values[*key] = *value;
        start = end + 1;
    }
    return values;
}

// Takes the text only if all of it is a number in range: "10x" reads as 10 but leaves a character
// over, and is refused. So are an empty text, a leading space or plus, and a number too big for 64
// bits.
std::optional<std::int64_t> WholeNumber(const std::string& text, std::int64_t low, std::int64_t high) {
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < low || value > high)
        return std::nullopt;
    return value;
}

// Upper-case digits are refused, not folded, so an id has a single spelling.
bool IsHexId(const std::string& id, std::size_t length) {
    if (id.size() != length) return false;
    for (char c : id)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// Idempotency keys are chosen by the client: printable and short.
bool IsKey(const std::string& key) {
    if (key.empty() || key.size() > 64) return false;
    // The cast matters: isalnum is undefined for negative values, which bytes above 127 have where
    // char is signed.
    for (char c : key)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.' && c != ':') return false;
    return true;
}

// Refuses bodies nested deeper than any request of ours, before parsing.
bool ShallowEnough(const std::string& body) {
    // Brackets inside strings do not count: {"a":"[["} has depth 1. Sixteen levels pass and the
    // seventeenth is refused. Whether brackets pair up is left to the parser.
    int depth = 0;
    bool inString = false, escaped = false;
    for (char c : body) {
        if (inString) {
            // The character after a backslash is skipped whatever it is, so an escaped quote does
            // not end the string.
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
        } else if (c == '"') inString = true;
        else if (c == '{' || c == '[') {
            if (++depth > kMaxDepth) return false;
        } else if (c == '}' || c == ']') --depth;
    }
    return true;
}

std::optional<Json> ParseObject(const std::string& body) {
    if (!ShallowEnough(body)) return std::nullopt;
    // The last argument turns exceptions off: malformed text comes back as a discarded value,
    // tested below.
    Json json = Json::parse(body, nullptr, false);
    if (json.is_discarded() || !json.is_object()) return std::nullopt;
    return json;
}

// Listings are written without a document tree, keys in the order the
// other answers have them (sorted).
void WriteEntry(JsonWriter& out, const Entry& e) {
    out.BeginObject()
        .Key("at").Int(e.at)
        .Key("name").String(e.name)
        .Key("player").String(e.player)
        .Key("rank").Int(e.rank)
        .Key("run").Int(e.run)
        .Key("score").Int(e.score)
        .EndObject();
}

void WriteEntries(JsonWriter& out, const std::vector<Entry>& entries) {
    out.BeginArray();
    for (const Entry& e : entries) WriteEntry(out, e);
    out.EndArray();
}

// The ranks of an accepted submission, under "all", "week" and "day".
Json Accepted(const SubmitResult& result) {
    static const char* const names[] = {"all", "week", "day"};
    Json ranks = Json::object();
    // The first three names go by position, so the store must give its ranks in the order all,
    // week, day. A further rank would be listed under its own period key.
    for (std::size_t i = 0; i < result.ranks.size(); ++i)
        ranks[i < 3 ? names[i] : result.ranks[i].period] = {
            {"period", result.ranks[i].period}, {"rank", result.ranks[i].rank}, {"best", result.ranks[i].best}};
    return {{"accepted", true}, {"replayed", result.replayed}, {"run", result.run}, {"board", result.board},
            {"score", result.score}, {"ranks", ranks}};
}

// Marks the last entry of a page by its own values rather than by a count of entries to skip.
// ParseCursor reads the same layout back, so change both together.
std::string CursorOf(const Entry& e) { return std::to_string(e.score) + "." + std::to_string(e.at) + "." + e.player; }

// Cuts at the first two dots: in "1200.5.PLAYER" they are at 4 and 6, giving score 1200 and time
// 5. With no first dot, b is npos as well and the text is refused. The parts are checked because
// the client sends this text back and may have changed it.
std::optional<Cursor> ParseCursor(const std::string& text) {
    const std::size_t a = text.find('.');
    const std::size_t b = a == std::string::npos ? a : text.find('.', a + 1);
    if (b == std::string::npos) return std::nullopt;
    auto score = WholeNumber(text.substr(0, a), 0, RankBuckets::kMaxScore);
    auto at = WholeNumber(text.substr(a + 1, b - a - 1), 0, INT64_MAX);
    const std::string player = text.substr(b + 1);
    if (!score || !at || !IsHexId(player, 32)) return std::nullopt;
    return Cursor{*score, *at, player};
}

// The period of a read: "period" all|week|day and an optional "date".
std::optional<std::string> PeriodOf(const std::map<std::string, std::string>& query) {
    // A missing parameter and an empty one look the same to Resolve.
    auto find = [&](const char* key) {
        auto it = query.find(key);
        return it == query.end() ? std::string() : it->second;
    };
    return Periods::Resolve(find("period"), find("date"), Periods::NowMicros());
}

}  // namespace

// Null for other numbers. Submit's job uses the result without testing it and relies on Handle to
// let only boards 0 to 2 through.
const char* BoardService::ModeOfBoard(int board) {
    switch (board) {
        case 0: return "TimeAttack";
        case 1: return "Survival";
        case 2: return "Choiwari";
        default: return nullptr;
    }
}

// Addresses and players are limited separately. By default an address has 50 requests a second
// with a burst of 100, and a player one submission per five seconds on average with a burst of 10.
BoardService::BoardService(const BoardConfig& config, Store& store, const Verifier& verifier, VerifyPool& pool,
                           std::vector<int> versions)
    : _config(config),
      _store(store),
      _verifier(verifier),
      _pool(pool),
      _versions(std::move(versions)),
      _addressLimit(config.addressRate, config.addressBurst),
      _submitLimit(config.submitRate, config.submitBurst),
      _pages(config.cacheSeconds) {}

BoardService::~BoardService() = default;

void BoardService::Handle(const ApiRequest& request, Reply reply) {
    const std::size_t question = request.target.find('?');
    const std::string path = request.target.substr(0, question);
    const std::string queryText = question == std::string::npos ? "" : request.target.substr(question + 1);
    // Answered before the address limit, so frequent health probes are not turned away with 429.
    if (path == "/health") return reply(request.method == "GET" ? Health() : Error(405, "method not allowed"));

    int retryAfter = 0;
    if (!_addressLimit.Allow(request.address, retryAfter)) {
        ApiResponse response = Error(429, "too many requests", "from this address");
        response.retryAfter = retryAfter;
        return reply(response);
    }
    auto query = ParseQuery(queryText);
    // Top, Around and RankOf parse the same text again and use the result untested; this check is
    // what allows that.
    if (!query) return reply(Error(400, "malformed", "the query string is not well encoded"));
    const std::vector<std::string> parts = SplitPath(path);
    const std::string& method = request.method;
    // A star matches any one part, even an empty one, so the method called must check it:
    // "/v1/runs/" reaches Run with an empty id and gets its 404.
    auto is = [&](std::initializer_list<const char*> pattern) {
        if (parts.size() != pattern.size()) return false;
        std::size_t i = 0;
        for (const char* p : pattern) {
            if (*p != '*' && parts[i] != p) return false;
            ++i;
        }
        return true;
    };
    // Covers store calls made during this call. A submission's job runs on the pool, outside this
    // try, and has its own catch.
    try {
        if (is({"v1", "info"})) return reply(method == "GET" ? Info() : Error(405, "method not allowed"));
        if (is({"v1", "players"})) return reply(method == "POST" ? Register(request) : Error(405, "method not allowed"));
        if (is({"v1", "players", "*", "name"}))
            return reply(method == "PUT" ? Rename(request, parts[2]) : Error(405, "method not allowed"));
        if (is({"v1", "runs", "*"})) return reply(method == "GET" ? Run(parts[2]) : Error(405, "method not allowed"));
        if (parts.size() >= 3 && parts[0] == "v1" && parts[1] == "boards") {
            // Checked ahead of the rest of the route, so the board methods can take the number as
            // valid. An unknown board is 404 whatever follows it in the path.
            auto board = WholeNumber(parts[2], 0, 2);
            if (!board) return reply(Error(404, "unknown board", "boards are 0 TimeAttack, 1 Survival, 2 Choiwari"));
            const int b = static_cast<int>(*board);
            if (is({"v1", "boards", "*", "submissions"}))
                // A copy: the store may fail before Submit answers, and the
                // failure is answered below through this same reply.
                return method == "POST" ? Submit(request, b, reply) : reply(Error(405, "method not allowed"));
            if (method != "GET") return reply(Error(405, "method not allowed"));
            if (is({"v1", "boards", "*", "top"})) return reply(Top(b, queryText));
            if (is({"v1", "boards", "*", "rank"})) return reply(RankOf(b, queryText));
            if (is({"v1", "boards", "*", "players", "*"})) return reply(Around(b, parts[4], queryText));
        }
        return reply(Error(404, "not found"));
    } catch (const StoreError& error) {
        return reply(StoreFailure(error));
    }
}

// A server that can still read stays in a load balancer's rotation while
// its database takes no writes: boards go on being shown.
ApiResponse BoardService::Health() {
    const bool reads = _store.Healthy();
    // Asked only when reads work. A store that reads but does not write gives "degraded" with
    // status 200; only failing reads give 503.
    const bool writes = reads && _store.Writable();
    return Ok({{"status", writes ? "ok" : reads ? "degraded" : "down"}, {"reads", reads}, {"writes", writes}},
              reads ? 200 : 503);
}

ApiResponse BoardService::Info() {
    Json boards = Json::array();
    for (int b = 0; b < 3; ++b) boards.push_back({{"board", b}, {"mode", ModeOfBoard(b)}});
    Json caps = Json::object();
    for (const auto& [mode, seconds] : _config.maxSeconds) caps[mode] = seconds;
    // In these nested lists the JSON library makes an object when each element is a pair starting
    // with a string, and an array otherwise. So "periods" becomes an array and "limits" an object.
    return Ok({{"versions", _versions},
               {"boards", boards},
               {"periods", {"all", "week", "day"}},
               {"limits",
                {{"maxBody", _config.maxBody}, {"maxRun", _config.maxRun}, {"maxSeconds", caps}, {"maxPage", kMaxPage},
                 {"maxNeighbours", kMaxNeighbours}}}});
}

ApiResponse BoardService::Register(const ApiRequest& request) {
    auto body = ParseObject(request.body);
    if (!body) return Error(400, "malformed", "the body is not a JSON object");
    if (!body->contains("name") || !(*body)["name"].is_string()) return Error(400, "malformed", "'name' must be a string");
    std::string why;
    auto name = DisplayName::Normalize((*body)["name"].get<std::string>(), why);
    if (!name) return Error(400, "bad name", why);
    // Only the digest goes into the player record, so this answer is the client's chance to keep
    // the token: it cannot be read back from the record later.
    const std::string token = Tokens::NewToken();
    PlayerRecord player{Tokens::NewPlayerId(), Tokens::Digest(token), *name, Periods::NowMicros()};
    _store.CreatePlayer(player);
    return Ok({{"player", player.id}, {"token", token}, {"name", player.name}}, 201);
}

// An empty result means the request may go on; otherwise the value is the refusal to send.
std::optional<ApiResponse> BoardService::Authenticate(const ApiRequest& request, const std::string& player) {
    const std::string prefix = "Bearer ";
    if (request.authorization.rfind(prefix, 0) != 0) return Error(401, "no token", "send 'Authorization: Bearer TOKEN'");
    const std::string token = request.authorization.substr(prefix.size());
    // An id of the wrong shape is not looked up, but still goes through the comparison below.
    std::optional<PlayerRecord> record = IsHexId(player, 32) ? _store.FindPlayer(player) : std::nullopt;
    // An unknown player costs the same comparison as a known one.
    static const std::string nobody = Tokens::Digest("");
    const bool match = Tokens::Matches(token, record ? record->tokenHash : nobody);
    // Both tests are needed, since without a record the token was compared with nobody's digest.
    // One answer serves both cases and does not say whether the player exists.
    if (!record || !match) return Error(401, "bad token", "the player or its token is wrong");
    return std::nullopt;
}

ApiResponse BoardService::Rename(const ApiRequest& request, const std::string& player) {
    // The player comes from the path and must own the token. This runs before the body is parsed,
    // so a refused caller gets 401 even with a malformed body.
    if (auto refused = Authenticate(request, player)) return *refused;
    auto body = ParseObject(request.body);
    if (!body || !body->contains("name") || !(*body)["name"].is_string())
        return Error(400, "malformed", "the body must be {\"name\": \"...\"}");
    std::string why;
    auto name = DisplayName::Normalize((*body)["name"].get<std::string>(), why);
    if (!name) return Error(400, "bad name", why);
    // The name is stored before the pages are dropped; the other way round, a request in between
    // could cache the old name again.
    if (!_store.Rename(player, *name)) return Error(404, "unknown player");
    _pages.Invalidate();  // the pages show names
    return Ok({{"player", player}, {"name", *name}});
}

ApiResponse BoardService::Top(int board, const std::string& queryText) {
    auto query = ParseQuery(queryText);
    auto period = PeriodOf(*query);
    if (!period) return Error(400, "bad period", "period is all, week or day; date is YYYY-MM-DD (not with all)");
    std::int64_t limit = 10;
    if (query->count("limit")) {
        auto parsed = WholeNumber(query->at("limit"), 1, kMaxPage);
        if (!parsed) return Error(400, "bad limit", "limit is 1 to 100");
        limit = *parsed;
    }
    std::optional<Cursor> after;
    if (query->count("after")) {
        after = ParseCursor(query->at("after"));
        if (!after) return Error(400, "bad cursor", "pass back the 'next' value of the previous page");
    }
    // Built from the resolved period and the limit after its default is filled in, so "limit=10"
    // and no limit share a page. The cursor is part of the key because it decides where the page
    // starts.
    const std::string key = std::to_string(board) + "/" + *period + "/" + std::to_string(limit) + "/" +
                            (after ? query->at("after") : std::string());
    if (auto kept = _pages.Get(key)) return {200, *kept, 0};
    // Read before the store is asked. If a rename or a new score invalidates the pages during the
    // query, Put is still given the older generation, by which the cache can tell that this page
    // may be out of date.
    const std::uint64_t generation = _pages.generation();
    std::vector<Entry> entries = _store.Top(board, *period, static_cast<int>(limit), after);
    JsonWriter out(128 + 160 * entries.size());
    out.BeginObject().Key("board").Int(board).Key("entries");
    WriteEntries(out, entries);
    out.Key("next");
    // A full page offers a cursor, a short one null. With exactly 10 entries on the board and a
    // limit of 10, the client gets a cursor whose page is empty and ends the listing. The limit is
    // at least 1, so back() has an entry here.
    if (entries.size() == static_cast<std::size_t>(limit)) out.String(CursorOf(entries.back()));
    else out.Null();
    out.Key("period").String(*period).EndObject();
    ApiResponse response{200, out.Take(), 0};
    _pages.Put(key, generation, response.body);
    return response;
}

ApiResponse BoardService::Around(int board, const std::string& player, const std::string& queryText) {
    // Refused before the store is asked, with the same answer for any malformed id.
    if (!IsHexId(player, 32)) return Error(404, "unknown player");
    auto query = ParseQuery(queryText);
    auto period = PeriodOf(*query);
    if (!period) return Error(400, "bad period", "period is all, week or day; date is YYYY-MM-DD (not with all)");
    // Without the parameter only the player's own entry is asked for.
    std::int64_t k = 0;
    if (query->count("neighbours")) {
        auto parsed = WholeNumber(query->at("neighbours"), 0, kMaxNeighbours);
        if (!parsed) return Error(400, "bad neighbours", "neighbours is 0 to 50");
        k = *parsed;
    }
    Neighbourhood around = _store.Around(board, *period, player, static_cast<int>(k));
    JsonWriter out(256 + 160 * (around.above.size() + around.below.size()));
    out.BeginObject().Key("above");
    WriteEntries(out, around.above);
    out.Key("below");
    WriteEntries(out, around.below);
    out.Key("board").Int(board).Key("entry");
    // A player with no entry for this board and period gets null here with status 200, not an
    // error. The keys are written in sorted order, as Top does.
    if (around.entry) WriteEntry(out, *around.entry);
    else out.Null();
    out.Key("period").String(*period).EndObject();
    return {200, out.Take(), 0};
}

ApiResponse BoardService::RankOf(int board, const std::string& queryText) {
    auto query = ParseQuery(queryText);
    auto period = PeriodOf(*query);
    if (!period) return Error(400, "bad period", "period is all, week or day; date is YYYY-MM-DD (not with all)");
    // The score is required: a missing one and a malformed one both end up empty and get the same
    // 400.
    auto score = query->count("score") ? WholeNumber(query->at("score"), 0, RankBuckets::kMaxScore) : std::nullopt;
    if (!score) return Error(400, "bad score", "score is a whole number from 0");
    return Ok({{"board", board}, {"period", *period}, {"score", *score}, {"rank", _store.RankOf(board, *period, *score)}});
}

ApiResponse BoardService::Run(const std::string& id) {
    auto number = WholeNumber(id, 1, INT64_MAX);
    // An id that is not a positive whole number skips the store and gets the same 404 as an
    // unknown run. Past that test number is known to be set.
    auto run = number ? _store.Run(*number) : std::nullopt;
    if (!run) return Error(404, "unknown run");
    // Uses the size cap in force now, which may differ from the one in force when the run was
    // stored.
    auto bytes = RunCodec::Decompress(run->data, _config.maxRun);
    if (!bytes) return Error(500, "damaged run", "the stored run cannot be read");
    return Ok({{"run", *number},
               {"board", run->board},
               {"version", run->version},
               {"player", run->player},
               {"score", run->score},
               {"data", RunCodec::EncodeBase64(*bytes)}});
}

// Runs from cheap checks to dear ones, so that a bad request is turned away before it takes a
// place in the verification queue. If the job is queued, this returns without having replied.
void BoardService::Submit(const ApiRequest& request, int board, Reply reply) {
    auto body = ParseObject(request.body);
    if (!body) return reply(Error(400, "malformed", "the body is not a JSON object"));
    const Json& b = *body;
    // Missing fields and fields of another type both read as empty. An absent player therefore
    // fails in Authenticate, and an absent key in IsKey.
    auto text = [&](const char* key) { return b.contains(key) && b[key].is_string() ? b[key].get<std::string>() : std::string(); };
    const std::string player = text("player");
    if (auto refused = Authenticate(request, player)) return reply(*refused);
    int retryAfter = 0;
    // Comes after authentication, so only requests carrying the player's token use up its
    // allowance. Retries count too, as the look-up of an earlier answer comes later.
    if (!_submitLimit.Allow(player, retryAfter)) {
        ApiResponse response = Error(429, "too many submissions", "from this player");
        response.retryAfter = retryAfter;
        return reply(response);
    }
    // The header wins over the body's "key" when both are given.
    const std::string key = !request.idempotencyKey.empty() ? request.idempotencyKey : text("key");
    if (!IsKey(key)) return reply(Error(400, "malformed", "'key' (or Idempotency-Key) is 1 to 64 letters, digits or -_.:"));
    if (!b.contains("score") || !b["score"].is_number()) return reply(Error(400, "malformed", "'score' must be a number"));
    const double claimed = b["score"].get<double>();
    // Written as a negated range so that a value which compares false with everything is refused
    // too. 1200.0 passes and 12.5 does not, as its floor is 12.
    if (!(claimed >= 0 && claimed <= static_cast<double>(RankBuckets::kMaxScore)) || claimed != std::floor(claimed))
        return reply(Error(400, "malformed", "'score' is a whole number from 0"));
    // Checked against int's range before the conversion: 2^32 + 1 would
    // otherwise wrap to a supported version.
    const bool versionFits = b.contains("version") && b["version"].is_number_integer() &&
                             (b["version"].is_number_unsigned()
                                  ? b["version"].get<std::uint64_t>() <= static_cast<std::uint64_t>(INT_MAX)
                                  : b["version"].get<std::int64_t>() >= INT_MIN && b["version"].get<std::int64_t>() <= INT_MAX);
    // Unlike the score, a version written as 1.0 is refused, because the parser holds it as a
    // floating-point number.
    if (!versionFits) return reply(Error(400, "malformed", "'version' must be a whole number in range"));
    const int version = static_cast<int>(b["version"].get<std::int64_t>());
    if (std::find(_versions.begin(), _versions.end(), version) == _versions.end())
        return reply(Error(422, "unsupported version", "this server verifies runs of versions " + Json(_versions).dump()));
    const std::string encoded = text("run");
    // Base64 turns each 3 bytes into 4 characters, rounded up. The default cap of 262144 bytes
    // gives 262146 / 3 * 4 = 349528 characters. Testing the encoded length avoids decoding an
    // oversized text.
    if (encoded.size() > (_config.maxRun + 2) / 3 * 4) return reply(Error(413, "too large", "the run is over the size cap"));
    auto run = RunCodec::DecodeBase64(encoded);
    if (!run || run->empty()) return reply(Error(400, "malformed", "'run' must be base64"));

    // A retry of a stored submission gets the first answer back.
    if (auto earlier = _store.FindSubmission(player, key)) return reply(Ok(Accepted(*earlier)));

    const std::int64_t score = static_cast<std::int64_t>(claimed);
    // The job outlives this call and the request, so it owns copies of what it needs, and the
    // run's bytes are moved in; run must not be used after this. It also holds this, so the
    // service has to outlive the pool's jobs.
    auto job = [this, board, score, version, player, key, runBytes = std::move(*run), reply]() mutable {
        const Verdict verdict = _verifier.Verify(runBytes);
        // Failed means the verifier gave no judgement, so the client is asked to retry in 5
        // seconds. Refused is a judgement on the run itself and gets a 422 without a retry time.
        if (verdict.outcome == Verdict::Outcome::Failed) {
            ApiResponse response = Error(503, "verifier unavailable", verdict.detail);
            response.retryAfter = 5;
            return reply(response);
        }
        if (verdict.outcome == Verdict::Outcome::Refused) return reply(Rejected(verdict.reason, verdict.detail));
        // The version the client named passed the check above; this makes sure the run really is
        // of that version.
        if (verdict.version != version)
            return reply(Rejected("wrong version", "the run is of version " + std::to_string(verdict.version)));
        if (!verdict.result) return reply(Rejected("no result", "the replayed game does not reach a result"));
        const char* mode = ModeOfBoard(board);
        if (verdict.mode != mode || verdict.board != board)
            return reply(Rejected("wrong mode", "the run is a " + verdict.mode + " game; board " + std::to_string(board) +
                                                     " ranks " + mode));
        // A mode without an entry has no cap. A run exactly as long as the cap passes: with 600, a
        // game of 600 seconds is accepted and one of 600.5 is not.
        auto cap = _config.maxSeconds.find(verdict.mode);
        if (cap != _config.maxSeconds.end() && verdict.seconds > cap->second)
            return reply(Rejected("too long", "the run lasts longer than a " + verdict.mode + " game may"));
        // The claim must equal the replayed score exactly, even where the replay scored higher.
        // What is stored below is thus the verified score.
        if (verdict.score != score)
            return reply(Rejected("mismatch", "the replayed game scores " + std::to_string(verdict.score)));
        // The time is taken after verification, not on arrival, so a run sent just before a day
        // ends may be stamped with the next one.
        Submission s{player, board, score, version, RunCodec::Compress(runBytes), key, Periods::NowMicros(), {}};
        // Derived from the stored time and not from a second clock reading, so the periods and the
        // timestamp cannot disagree.
        s.periods = Periods::KeysAt(s.at);
        // Handle may have returned by now, so its catch cannot answer for a failure here.
        try {
            // Two copies of one submission can both pass the earlier look-up before either is
            // stored, so the store's own replayed flag decides whether the boards changed.
            const SubmitResult result = _store.Submit(s);
            // Before the answer: a client that reads after it sees its score.
            if (!result.replayed) _pages.Invalidate();
            reply(Ok(Accepted(result)));
        } catch (const StoreError& error) {
            reply(StoreFailure(error));
        } catch (const std::exception& error) {
            reply(Error(500, "internal error", error.what()));
        }
    };
    // The job took a copy of reply, so this one can still answer when the pool does not accept the
    // job. Nothing has been stored then, and the client may send the same key again.
    if (!_pool.TryPost(std::move(job))) {
        ApiResponse response = Error(503, "busy", "too many submissions are being verified; try again shortly");
        response.retryAfter = 2;
        reply(response);
    }
}

}  // namespace Vornik::Board
