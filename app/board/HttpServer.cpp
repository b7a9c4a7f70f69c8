#include "board/HttpServer.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <nlohmann/json.hpp>

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <list>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "board/BoardConfig.h"
#include "board/BoardService.h"

namespace Vornik::Board {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

namespace {

constexpr std::size_t kHeaderLimit = 8 * 1024;

std::chrono::steady_clock::duration Seconds(double s) {
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(s));
}

// One line per request; the query string holds no secrets (tokens travel
// in the Authorization header, which is never written).
void LogRequest(const std::string& address, const std::string& method, const std::string& target, int status,
                double milliseconds) {
    std::string line = address + " " + method + " " + target.substr(0, 200) + " " + std::to_string(status) + " " +
                       std::to_string(milliseconds).substr(0, std::to_string(milliseconds).find('.') + 3) + "ms\n";
    for (char& c : line)
        if ((c < 0x20 && c != '\n') || c == 0x7f) c = '?';  // a target cannot forge log lines
    // One write call per line, no lock among the network threads: a write
    // of a few hundred bytes is not interleaved with another's (to a pipe up
    // to PIPE_BUF, to a file by the kernel's lock on its offset).
    for (std::size_t done = 0; done < line.size();) {
        const ssize_t n = ::write(STDERR_FILENO, line.data() + done, line.size() - done);
        if (n <= 0) break;  // a lost log line must not stop the server
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace

class HttpServer::Impl {
public:
    Impl(const BoardConfig& settings, BoardService& api)
        : config(settings), service(api), contexts(MakeContexts(settings.threads)), acceptor(*contexts[0]) {}

    // One event loop per network thread, each run by its thread alone: a
    // connection lives on one of them, so its handlers never run at once
    // and need no strand, and the threads share no queue or lock (one loop
    // run by all threads serialises them on its own mutex).
    static std::vector<std::unique_ptr<net::io_context>> MakeContexts(int threads) {
        std::vector<std::unique_ptr<net::io_context>> made;
        for (int i = 0; i < std::max(1, threads); ++i) made.push_back(std::make_unique<net::io_context>(1));
        return made;
    }

    class Session;

    void Accept();
    void BeginStop();

    const BoardConfig& config;
    BoardService& service;
    std::vector<std::unique_ptr<net::io_context>> contexts;
    std::size_t nextContext = 0;  // the loop the next connection joins
    tcp::acceptor acceptor;
    std::atomic<bool> stopping{false};
    std::atomic<int> sessions{0};
    std::mutex registryMutex;
    std::list<std::weak_ptr<Session>> registry;
    std::mutex stopMutex;
    std::condition_variable stopped;
    bool stopRequested = false;
};

class HttpServer::Impl::Session : public std::enable_shared_from_this<Session> {
public:
    Session(Impl& server, tcp::socket socket) : _server(server), _stream(std::move(socket)) {
        ++_server.sessions;
        beast::error_code ec;
        auto endpoint = _stream.socket().remote_endpoint(ec);
        _peer = ec ? "?" : endpoint.address().to_string();
    }
    ~Session() { --_server.sessions; }

    void Start() {
        net::dispatch(_stream.get_executor(), [self = shared_from_this()] { self->WaitForRequest(); });
    }

    // At a stop, a connection between requests closes now; one with a
    // request in hand answers it first.
    void Stop() {
        net::post(_stream.get_executor(), [self = shared_from_this()] {
            if (self->_idle) self->_stream.socket().close();
        });
    }

private:
    // Between requests the idle limit applies; once a request's first bytes
    // arrive, the whole request must follow within the request limit.
    void WaitForRequest() {
        if (_server.stopping) return Close();
        if (_buffer.size() > 0) return ReadRequest();
        _idle = true;
        _stream.expires_after(Seconds(_server.config.idleSeconds));
        _stream.async_read_some(_buffer.prepare(kHeaderLimit),
                                [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                                    self->_idle = false;
                                    if (ec) return self->Close();
                                    self->_buffer.commit(n);
                                    self->ReadRequest();
                                });
    }

    void ReadRequest() {
        _parser.emplace();
        _parser->header_limit(kHeaderLimit);
        _parser->body_limit(_server.config.maxBody);
        _stream.expires_after(Seconds(_server.config.requestSeconds));
        http::async_read(_stream, _buffer, *_parser, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            self->OnRead(ec);
        });
    }

    void OnRead(beast::error_code ec) {
        _started = std::chrono::steady_clock::now();
        if (ec == http::error::end_of_stream || ec == beast::error::timeout || ec == net::error::operation_aborted ||
            ec == net::error::connection_reset || ec == net::error::eof)
            return Close();
        if (ec == http::error::body_limit) return Fail(413, "too large", "the body is over the size cap");
        if (ec == http::error::header_limit) return Fail(431, "too large", "the headers are over the size cap");
        if (ec) return Fail(400, "malformed", "the request is not valid HTTP/1.1: " + ec.message());
        const auto& request = _parser->get();
        _method = std::string(request.method_string());
        _target = std::string(request.target());
        _keepAlive = request.keep_alive();
        ApiRequest api;
        api.method = _method;
        api.target = _target;
        api.body = request.body();
        api.authorization = std::string(request[http::field::authorization]);
        api.idempotencyKey = std::string(request["Idempotency-Key"]);
        api.address = _peer;
        if (!_server.config.trustedProxy.empty() && _peer == _server.config.trustedProxy) {
            const std::string forwarded(request["X-Forwarded-For"]);
            const std::size_t comma = forwarded.rfind(',');
            std::string last = forwarded.substr(comma == std::string::npos ? 0 : comma + 1);
            while (!last.empty() && last.front() == ' ') last.erase(0, 1);
            if (!last.empty()) api.address = last;
        }
        _origin = AllowedOrigin(std::string(request[http::field::origin]));
        // A browser's preflight before a cross-origin call: what it may send.
        if (request.method() == http::verb::options && !_server.config.allowOrigins.empty()) {
            _preflight = true;
            return Write({_origin.empty() ? 403 : 204, "", 0});
        }
        _stream.expires_never();  // a submission waits for its verification, which has its own limits
        auto self = shared_from_this();
        _server.service.Handle(api, [self](ApiResponse response) {
            net::post(self->_stream.get_executor(), [self, response = std::move(response)]() mutable {
                self->Write(std::move(response));
            });
        });
    }

    void Fail(int status, const std::string& error, const std::string& detail) {
        _keepAlive = false;
        if (_method.empty()) _method = "-";
        if (_target.empty()) _target = "-";
        Write({status, nlohmann::json{{"error", error}, {"detail", detail}}.dump(), 0});
    }

    // The value of Access-Control-Allow-Origin for a request from `origin`;
    // empty when it may not be told the answer.
    std::string AllowedOrigin(const std::string& origin) const {
        if (origin.empty()) return {};
        for (const std::string& allowed : _server.config.allowOrigins)
            if (allowed == "*" || allowed == origin) return allowed == "*" ? "*" : origin;
        return {};
    }

    void Write(ApiResponse response) {
        _response.emplace();
        _response->version(11);
        _response->result(static_cast<http::status>(response.status));
        _response->set(http::field::server, "vornik-board");
        if (!_origin.empty()) {
            _response->set(http::field::access_control_allow_origin, _origin);
            if (_origin != "*") _response->set(http::field::vary, "Origin");
            if (_preflight) {
                _response->set(http::field::access_control_allow_methods, "GET, POST, PUT, OPTIONS");
                _response->set(http::field::access_control_allow_headers, "Authorization, Content-Type, Idempotency-Key");
                _response->set(http::field::access_control_max_age, "600");
            } else {
                _response->set(http::field::access_control_expose_headers, "Retry-After");
            }
        }
        if (!response.body.empty()) _response->set(http::field::content_type, "application/json");
        _response->set(http::field::cache_control, "no-store");
        if (response.retryAfter > 0) _response->set(http::field::retry_after, std::to_string(response.retryAfter));
        _response->body() = std::move(response.body);
        _response->keep_alive(_keepAlive && !_server.stopping);
        _response->prepare_payload();
        _status = response.status;
        _stream.expires_after(Seconds(_server.config.requestSeconds));
        http::async_write(_stream, *_response, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            self->OnWrite(ec);
        });
    }

    void OnWrite(beast::error_code ec) {
        LogRequest(_peer, _method, _target, _status,
                   std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - _started).count());
        const bool again = !ec && _response->keep_alive();
        _response.reset();
        _method.clear();
        _target.clear();
        _origin.clear();
        _preflight = false;
        if (!again) return Close();
        WaitForRequest();
    }

    void Close() {
        beast::error_code ignored;
        _stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
        _stream.socket().close(ignored);
    }

    Impl& _server;
    beast::tcp_stream _stream;
    beast::flat_buffer _buffer;
    std::optional<http::request_parser<http::string_body>> _parser;
    std::optional<http::response<http::string_body>> _response;
    std::string _peer, _method, _target, _origin;
    bool _keepAlive = false;
    bool _preflight = false;
    bool _idle = false;
    int _status = 0;
    std::chrono::steady_clock::time_point _started;
};

void HttpServer::Impl::Accept() {
    net::io_context& joins = *contexts[nextContext++ % contexts.size()];
    acceptor.async_accept(joins, [this](beast::error_code ec, tcp::socket socket) {
        if (!acceptor.is_open()) return;
        if (!ec) {
            auto session = std::make_shared<Session>(*this, std::move(socket));
            {
                std::lock_guard lock(registryMutex);
                registry.remove_if([](const std::weak_ptr<Session>& s) { return s.expired(); });
                registry.push_back(session);
            }
            session->Start();
        }
        Accept();
    });
}

void HttpServer::Impl::BeginStop() {
    if (stopping.exchange(true)) return;
    net::post(acceptor.get_executor(), [this] {
        beast::error_code ignored;
        acceptor.close(ignored);
    });
    std::lock_guard lock(registryMutex);
    for (auto& weak : registry)
        if (auto session = weak.lock()) session->Stop();
}

HttpServer::HttpServer(const BoardConfig& config, BoardService& service) : _impl(std::make_unique<Impl>(config, service)) {}

HttpServer::~HttpServer() = default;

void HttpServer::Listen() {
    Impl& s = *_impl;
    const tcp::endpoint endpoint(net::ip::make_address(s.config.bind), static_cast<unsigned short>(s.config.port));
    s.acceptor.open(endpoint.protocol());
    s.acceptor.set_option(net::socket_base::reuse_address(true));
    s.acceptor.bind(endpoint);
    s.acceptor.listen(net::socket_base::max_listen_connections);
}

int HttpServer::port() const { return _impl->acceptor.local_endpoint().port(); }

void HttpServer::RequestStop() {
    std::lock_guard lock(_impl->stopMutex);
    _impl->stopRequested = true;
    _impl->stopped.notify_all();
}

void HttpServer::BlockStopSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void HttpServer::Run() {
    Impl& s = *_impl;
    // The stop signals are blocked in every thread (BlockStopSignals) and
    // taken here, so that none of them interrupts a worker's system call.
    std::thread waiter([this, &s] {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGTERM);
        sigaddset(&set, SIGINT);
        const timespec tick = {0, 100'000'000};
        for (;;) {
            if (sigtimedwait(&set, nullptr, &tick) > 0) return RequestStop();
            std::lock_guard lock(s.stopMutex);
            if (s.stopRequested) return;
        }
    });
    s.Accept();
    // A request waiting for its verification has no operation pending on
    // the network threads; without this guard they would end once the
    // acceptor and the idle connections are closed, and its answer would
    // never be written.
    std::vector<net::executor_work_guard<net::io_context::executor_type>> work;
    std::vector<std::thread> threads;
    for (auto& context : s.contexts) {
        work.push_back(net::make_work_guard(*context));
        threads.emplace_back([&context] { context->run(); });
    }
    {
        std::unique_lock lock(s.stopMutex);
        s.stopped.wait(lock, [&s] { return s.stopRequested; });
    }
    s.BeginStop();
    // Connections with a request in hand answer it (a submission may still
    // be in verification), up to the drain limit.
    const auto deadline = std::chrono::steady_clock::now() + Seconds(s.config.drainSeconds);
    while (s.sessions > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    for (auto& context : s.contexts) context->stop();
    for (std::thread& t : threads) t.join();
    waiter.join();
}

}  // namespace Vornik::Board
