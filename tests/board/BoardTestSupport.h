#pragma once
// Real parts for the server's tests: the server program as a child process
// and a small keep-alive HTTP client (PostgreSQL: PostgresServer.h).
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <netinet/in.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "board/BoardProcess.h"
#include "board/PostgresServer.h"

namespace BoardTest {

using Json = nlohmann::json;

struct Reply {
    int status = 0;
    Json json;
    std::string body;
    std::string retryAfter;
    bool keepAlive = false;
    std::map<std::string, std::string> headers;  // names in lower case
};

// A keep-alive HTTP/1.1 client on one connection.
class Client {
public:
    explicit Client(int port) : _stream(_io) { _stream.connect({boost::asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)}); }

    Reply Send(const std::string& method, const std::string& target, const std::string& body = {},
               const std::vector<std::pair<std::string, std::string>>& headers = {}) {
        namespace http = boost::beast::http;
        http::request<http::string_body> request{http::string_to_verb(method), target, 11};
        request.set(http::field::host, "localhost");
        for (const auto& [name, value] : headers) request.set(name, value);
        if (!body.empty()) {
            request.set(http::field::content_type, "application/json");
            request.body() = body;
        }
        request.prepare_payload();
        http::write(_stream, request);
        http::response_parser<http::string_body> parser;
        parser.body_limit(64 * 1024 * 1024);
        http::read(_stream, _buffer, parser);
        Reply reply;
        auto& response = parser.get();
        reply.status = response.result_int();
        reply.body = response.body();
        reply.json = Json::parse(reply.body, nullptr, false);
        reply.retryAfter = std::string(response[http::field::retry_after]);
        reply.keepAlive = response.keep_alive();
        for (const auto& field : response) {
            std::string name(field.name_string());
            for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            reply.headers[name] = std::string(field.value());
        }
        return reply;
    }
    Reply Get(const std::string& target) { return Send("GET", target); }
    Reply Post(const std::string& target, const Json& body, const std::vector<std::pair<std::string, std::string>>& headers = {}) {
        return Send("POST", target, body.dump(), headers);
    }
    boost::beast::tcp_stream& stream() { return _stream; }

private:
    boost::asio::io_context _io;
    boost::beast::tcp_stream _stream;
    boost::beast::flat_buffer _buffer;
};

// The verifier the servers of the tests run: the game's own vornik-verify
// when the build has it, else the test verifier (verifier/ReplayVerifier.cpp).
// BOARD_VERIFIER in the environment overrides.
inline std::string VerifierBin() {
    const char* path = std::getenv("BOARD_VERIFIER");
    return path ? path : VERIFIER_BIN;
}

// The program that records a run from a replay for the real verifier; empty
// with the test verifier, which plays the test runs as they are.
// BOARD_RECORDER in the environment overrides.
inline std::string RecorderBin() {
    if (const char* path = std::getenv("BOARD_RECORDER")) return path;
#ifdef BOARD_RECORDER_BIN
    return BOARD_RECORDER_BIN;
#else
    return {};
#endif
}

// The run to submit for a test run (tests/data/board/runs: a header line
// {"version": 1, "seed": N}, then the game's replay lines): the text itself
// for the test verifier, or the run the game records while playing it.
inline std::string RunOf(const std::string& text) {
    const std::string recorder = RecorderBin();
    if (recorder.empty()) return text;
    const std::size_t end = text.find('\n');
    const Json header = Json::parse(text.substr(0, end));
    const std::string dir = TempDir("record");
    std::ofstream(dir + "/replay.jsonl") << text.substr(end + 1);
    const std::string command = recorder + " --headless --seed " + std::to_string(header.at("seed").get<unsigned>()) +
                                " --replay " + dir + "/replay.jsonl --record " + dir + "/run --save-dir " + dir +
                                "/save --frames 400000 > " + dir + "/out.txt 2>&1";
    if (Shell(command) != 0) throw std::runtime_error("recording failed: " + ReadFile(dir + "/out.txt"));
    return ReadFile(dir + "/run");
}

inline std::string ReplayFile(const std::string& name) { return ReadFile(std::string(BOARD_TEST_DATA) + "/runs/" + name); }
inline std::string RunFile(const std::string& name) { return RunOf(ReplayFile(name)); }

struct Player {
    std::string id, token;
    std::vector<std::pair<std::string, std::string>> auth() const { return {{"Authorization", "Bearer " + token}}; }
};

inline Player Register(Client& client, const std::string& name) {
    Reply reply = client.Post("/v1/players", {{"name", name}});
    if (reply.status != 201) throw std::runtime_error("register failed: " + reply.body);
    return {reply.json["player"], reply.json["token"]};
}

}  // namespace BoardTest
