#pragma once
// HTTP/1.1 over Boost.Beast: keep-alive connections, caps on headers and
// bodies, timeouts for idle and slow clients, one log line per request, and
// a graceful stop that lets requests in flight finish.
#include <memory>
#include <string>

namespace Vornik::Board {

class BoardService;
struct BoardConfig;

class HttpServer {
public:
    HttpServer(const BoardConfig& config, BoardService& service);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Blocks SIGTERM and SIGINT in the calling thread and so in every thread
    // it starts later; Run takes them. Call it first in main.
    static void BlockStopSignals();
    // Binds the port; throws with the reason when it cannot.
    void Listen();
    int port() const;
    // Serves until SIGTERM or SIGINT (or RequestStop), then stops taking
    // connections and returns once the requests in flight are answered.
    void Run();
    void RequestStop();

private:
    class Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace Vornik::Board
