#pragma once
// The leaderboard's API, apart from the transport: a request in, a response
// out (at once for reads, from a verification worker for submissions).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "board/BoardConfig.h"
#include "board/RateLimiter.h"
#include "board/ReadCache.h"

namespace Vornik::Board {

class Store;
class Verifier;
class VerifyPool;

struct ApiRequest {
    std::string method;
    std::string target;  // path and query
    std::string body;
    std::string authorization;
    std::string idempotencyKey;
    std::string address;  // the client's, for rate limits
};

struct ApiResponse {
    int status = 200;
    std::string body;  // JSON
    int retryAfter = 0;  // seconds; sent when not 0
};

class BoardService {
public:
    BoardService(const BoardConfig& config, Store& store, const Verifier& verifier, VerifyPool& pool,
                 std::vector<int> versions);
    ~BoardService();

    using Reply = std::function<void(ApiResponse)>;
    // Calls `reply` exactly once, on this thread or on a worker's.
    void Handle(const ApiRequest& request, Reply reply);

    // Boards and the mode each one ranks.
    static const char* ModeOfBoard(int board);

private:
    ApiResponse Health();
    ApiResponse Info();
    ApiResponse Register(const ApiRequest& request);
    ApiResponse Rename(const ApiRequest& request, const std::string& player);
    ApiResponse Top(int board, const std::string& query);
    ApiResponse Around(int board, const std::string& player, const std::string& query);
    ApiResponse RankOf(int board, const std::string& query);
    ApiResponse Run(const std::string& id);
    void Submit(const ApiRequest& request, int board, Reply reply);
    // Empty when the bearer token belongs to `player`.
    std::optional<ApiResponse> Authenticate(const ApiRequest& request, const std::string& player);

    const BoardConfig& _config;
    Store& _store;
    const Verifier& _verifier;
    VerifyPool& _pool;
    std::vector<int> _versions;
    RateLimiter _addressLimit;
    RateLimiter _submitLimit;
    ReadCache _pages;  // top-N pages, the read nearly every client makes
};

}  // namespace Vornik::Board
