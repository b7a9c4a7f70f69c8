#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Vornik {

// What a request to the online board came back with.
struct BoardReply {
    // The HTTP status; 0 when no answer came (no connection, a timeout).
    long status = 0;
    std::string body;
    // The transfer library's reason when no answer came, without the address.
    std::string error;
    // Seconds the server asked to wait (Retry-After), or 0.
    long retryAfter = 0;
    bool answered() const { return status != 0; }
};

// HTTP requests to the online board that never block a frame: libcurl's multi
// interface, driven a step by Poll (once a frame). Each request has connect
// and total timeouts; only http and https are used and redirects are not
// followed, so a token never goes anywhere but the configured server. A frame
// with no transfer in hand returns at once and allocates nothing.
class BoardClient {
public:
    static constexpr long kConnectTimeoutMs = 2000;
    static constexpr long kReadTimeoutMs = 6000;
    // A submission is played back by the server before it answers.
    static constexpr long kSubmitTimeoutMs = 30000;

    using Done = std::function<void(const BoardReply&)>;

    // `baseUrl`: scheme, host, perhaps a port and a path, no trailing slash.
    explicit BoardClient(std::string baseUrl);
    ~BoardClient();
    BoardClient(const BoardClient&) = delete;
    BoardClient& operator=(const BoardClient&) = delete;

    // Starts `method` on baseUrl + `path`, with a JSON `body` when not empty
    // and, when `token` is not empty, the bearer token in its header (and
    // nowhere else). `done` is called from a later Poll, never from here.
    void Send(std::string_view method, std::string_view path, std::string body, std::string_view token,
              long timeoutMs, Done done);

    // Advances every transfer without waiting and calls the handlers of the
    // ended ones.
    void Poll();

    bool busy() const { return !_transfers.empty(); }
    // Drops every transfer in hand; their handlers are not called.
    void CancelAll();
    const std::string& baseUrl() const { return _baseUrl; }

private:
    struct Transfer;
    void Finish(Transfer& transfer, int result);
    // Calls the handlers of the transfers that ended.
    void CallEnded();

    std::string _baseUrl;
    void* _multi = nullptr;
    std::vector<std::unique_ptr<Transfer>> _transfers;
    std::vector<std::unique_ptr<Transfer>> _ended;  // kept for its storage
};

}  // namespace Vornik
