/*
 * Tests posting a message to a webhook against a small real HTTP server on the loopback interface.
 * PostText starts a routine and returns at once; stepping the world carries the transfer on until
 * one of two log lines, success or failure, tells how it ended. The tests therefore step frames
 * while watching a LogCapture, join the server's thread, and only then look at the request it
 * took. Webhook address and sender name reach the sender through environment variables, which the
 * fixture removes again.
 */
#include <arpa/inet.h>
#include <curl/curl.h>
#include <gtest/gtest.h>
#include "support/FreePort.h"
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "EngineFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "services/SlackSender.h"
#include "engine/routine/Routines.h"
#include "services/WebFormPost.h"

using namespace Quillmoor;
using Engine::GameObject;
using Engine::World;

namespace {

constexpr float kDt = 1.0f / 60.0f;
// Real-time limit for the server and the stepping loops alike, so a request that never comes ends
// in a failed check and not in a hanging run.
constexpr auto kBound = std::chrono::seconds(10);

// A one-shot HTTP server on an ephemeral loopback port: takes one request,
// keeps its body, answers with `status`. Gives up on its own after kBound.
class OneShotServer {
public:
    // Port 0 lets the system pick a free port, which getsockname then reads back for url(). The
    // socket already listens before the thread starts, so a client may connect as soon as the
    // constructor returns; the connection waits in the backlog until Serve accepts it.
    explicit OneShotServer(int status) : _status(status) {
        _socket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        bind(_socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(_socket, 1);
        socklen_t length = sizeof address;
        getsockname(_socket, reinterpret_cast<sockaddr*>(&address), &length);
        _port = ntohs(address.sin_port);
        _thread = std::thread([this] { Serve(); });
    }
    // The thread is joined before the socket is closed, because Serve may still be polling or
    // accepting on it.
    ~OneShotServer() {
        Join();
        close(_socket);
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(_port) + "/services/hook"; }
    // head() and body() are only read after Join.
    void Join() {
        if (_thread.joinable()) _thread.join();
    }
    const std::string& body() const { return _body; }
    const std::string& head() const { return _head; }

private:
    // Takes a single connection and reads until the head and the announced number of body bytes
    // have arrived, the peer closes, or the time is up. It then answers in any of these cases, so
    // the client is not left waiting.
    void Serve() {
        pollfd waiting{_socket, POLLIN, 0};
        if (poll(&waiting, 1, static_cast<int>(std::chrono::milliseconds(kBound).count())) <= 0) return;
        int client = accept(_socket, nullptr, nullptr);
        if (client < 0) return;
        std::string data;
        auto deadline = std::chrono::steady_clock::now() + kBound;
        // The full size of the request in bytes; npos means the end of the head has not been seen
        // yet.
        std::size_t expected = std::string::npos;
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd readable{client, POLLIN, 0};
            // Waits in slices of 100 ms so that the deadline is checked again even when the client
            // sends nothing.
            if (poll(&readable, 1, 100) <= 0) continue;
            char buffer[4096];
            ssize_t got = recv(client, buffer, sizeof buffer, 0);
            if (got <= 0) break;
            data.append(buffer, static_cast<std::size_t>(got));
            auto end = data.find("\r\n\r\n");
            // Entered once, when the blank line first shows up; a request may arrive in several
            // pieces. The 16 is the length of the header name with its colon and space, and the 4
            // is the blank line's. A head of 150 bytes that announces 20 gives 150 + 4 + 20 = 174.
            if (end != std::string::npos && expected == std::string::npos) {
                _head = data.substr(0, end);
                auto at = _head.find("Content-Length: ");
                std::size_t length = at == std::string::npos ? 0 : std::stoul(_head.substr(at + 16));
                expected = end + 4 + length;
            }
            if (expected != std::string::npos && data.size() >= expected) break;
        }
        if (expected != std::string::npos) _body = data.substr(_head.size() + 4);
        std::string answer = "HTTP/1.1 " + std::to_string(_status) + " X\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
        // MSG_NOSIGNAL turns a connection the client has already closed into an error return;
        // otherwise SIGPIPE would end the whole test process.
        send(client, answer.data(), answer.size(), MSG_NOSIGNAL);
        close(client);
    }

    int _status;
    int _socket = -1;
    int _port = 0;
    std::string _head;
    std::string _body;
    std::thread _thread;
};

// Splits a form body into name and value pairs in the order sent. Splitting comes before decoding,
// so an encoded ampersand or equals sign stays inside its value. For example a=1%262&b gives (a,
// 1&2) and (b, empty).
std::vector<std::pair<std::string, std::string>> DecodeForm(const std::string& body) {
    std::vector<std::pair<std::string, std::string>> fields;
    auto decode = [](const std::string& part) {
        int length = 0;
        // This call decodes percent sequences but leaves a plus sign as it is, so the tests expect
        // spaces to be sent as %20.
        char* raw = curl_easy_unescape(nullptr, part.c_str(), static_cast<int>(part.size()), &length);
        // Built from the returned length and not from the terminator, so a decoded zero byte does
        // not cut the text short.
        std::string text(raw, static_cast<std::size_t>(length));
        curl_free(raw);
        return text;
    };
    std::size_t start = 0;
    // With "less or equal" an empty body, or one ending in an ampersand, still yields a last pair
    // of empty strings, which a count of the fields would show.
    while (start <= body.size()) {
        std::size_t end = body.find('&', start);
        if (end == std::string::npos) end = body.size();
        std::string pair = body.substr(start, end - start);
        std::size_t equals = pair.find('=');
        fields.emplace_back(decode(pair.substr(0, equals)),
                            equals == std::string::npos ? std::string() : decode(pair.substr(equals + 1)));
        start = end + 1;
    }
    return fields;
}

int ClosedPort() { return TestSupport::FreePort(); }

// Sets the sender name for each test; a test that goes through PostText sets the webhook address
// itself, once it knows the port.
class SlackSenderTest : public TestSupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        setenv(SlackSender::SenderSetting, "Vornik Bot", 1);
    }
    void TearDown() override {
        EngineFixture::TearDown();
        unsetenv(SlackSender::WebhookSetting);
        unsetenv(SlackSender::SenderSetting);
    }

    SlackSender* MakeSender(const char* name = "Sender") {
        return GameObject::Create(name)->AddComponent<SlackSender>();
    }

    // Steps frames until one of the two outcomes is logged or the bound
    // passes; the number of frames it took.
    int StepUntilOutcome(const Engine::LogCapture& log) {
        // Bounded by time and not by frames: a step takes hardly any real time here, while the
        // transfer runs on the real clock.
        int frames = 0;
        auto deadline = std::chrono::steady_clock::now() + kBound;
        while (!Outcome(log) && std::chrono::steady_clock::now() < deadline) {
            World::Get().Step(kDt);
            ++frames;
        }
        return frames;
    }
    static bool Outcome(const Engine::LogCapture& log) {
        return log.Contains(Engine::LogLevel::Info, "Post Success") ||
               log.Contains(Engine::LogLevel::Info, "Post Failure");
    }
};

TEST_F(SlackSenderTest, SecondSenderDestroysItself) {
    SlackSender* first = MakeSender("First");
    // Held by a Ref, which turns false when its component is destroyed; a plain pointer could not
    // be checked after the step.
    Engine::Ref<SlackSender> second = MakeSender("Second");
    World::Get().Step(kDt);
    EXPECT_EQ(SlackSender::Instance(), first);
    EXPECT_FALSE(second);
}

TEST_F(SlackSenderTest, PostTextSendsContentTypeAndJsonAsFormFields) {
    OneShotServer server(200);
    setenv(SlackSender::WebhookSetting, server.url().c_str(), 1);
    SlackSender* sender = MakeSender();
    Engine::LogCapture log;
    sender->PostText("hello");
    EXPECT_FALSE(Outcome(log)) << "the post must not finish inside the call";
    int frames = StepUntilOutcome(log);
    // Waits for the server's thread to finish, after which its head and body may be read from this
    // one.
    server.Join();
    EXPECT_GE(frames, 1);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Info, "Post Success"));
    EXPECT_FALSE(log.Contains(Engine::LogLevel::Info, "Post Failure"));

    EXPECT_EQ(server.head().rfind("POST /services/hook ", 0), 0u) << server.head();
    EXPECT_NE(server.head().find("Content-Type: application/x-www-form-urlencoded"), std::string::npos);
    auto fields = DecodeForm(server.body());
    ASSERT_EQ(fields.size(), 2u) << server.body();
    // The content type of the JSON travels as an ordinary form field, while the real HTTP header
    // checked above names the form encoding. The JSON itself is the value of the field text.
    EXPECT_EQ(fields[0].first, "Content-Type");
    EXPECT_EQ(fields[0].second, "application/json; charset=UTF-8");
    EXPECT_EQ(fields[1].first, "text");
    EXPECT_EQ(fields[1].second, R"({"text":"hello","username":"Vornik Bot"})");

    // The address carries the channel's secret: nothing logged may show it.
    for (const auto& entry : log.entries()) EXPECT_EQ(entry.text.find("/services/hook"), std::string::npos);
}

// Any HTTP answer counts as success, even status 500; the failure line is left for a server that
// cannot be reached.
TEST_F(SlackSenderTest, ErrorStatusStillCountsAsSuccess) {
    OneShotServer server(500);
    setenv(SlackSender::WebhookSetting, server.url().c_str(), 1);
    Engine::LogCapture log;
    MakeSender()->PostText("x");
    StepUntilOutcome(log);
    server.Join();
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Info, "Post Success"));
}

TEST_F(SlackSenderTest, UnreachableServerGivesFailureWithoutBlocking) {
    std::string url = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/services/hook";
    setenv(SlackSender::WebhookSetting, url.c_str(), 1);
    SlackSender* sender = MakeSender();
    Engine::LogCapture log;
    auto before = std::chrono::steady_clock::now();
    sender->PostText("hello");
    // Even a refused connection must not be reported inside the call. The failure shows up only
    // after at least one frame.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1));
    EXPECT_FALSE(Outcome(log));
    int frames = StepUntilOutcome(log);
    EXPECT_GE(frames, 1);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Info, "Post Failure"));
    EXPECT_FALSE(log.Contains(Engine::LogLevel::Info, "Post Success"));
}

TEST_F(SlackSenderTest, TwoPostsRunIndependently) {
    OneShotServer server(200);
    std::string closed = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/";
    SlackSender* sender = MakeSender();
    Engine::LogCapture log;
    // Both routines belong to the same component, and the first one's failure must neither stop
    // the second nor take over its result.
    Engine::Routines::Start(sender, SlackSender::Post(closed, "{}"));
    Engine::Routines::Start(sender, SlackSender::Post(server.url(), "{}"));
    auto deadline = std::chrono::steady_clock::now() + kBound;
    while (log.entries().size() < 2 && std::chrono::steady_clock::now() < deadline) World::Get().Step(kDt);
    server.Join();
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Info, "Post Failure"));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Info, "Post Success"));
}

// Checks the exact text, since the order of the keys matters here. The byte FF can never occur in
// UTF-8 and is replaced by U+FFFD, encoded as EF BF BD, so a damaged message still gives JSON that
// parses.
TEST(PostDataTest, CompactJsonTextFirstAndBrokenUtf8Replaced) {
    EXPECT_EQ((PostData{"a \"q\"\n", "me"}.ToJson()), R"({"text":"a \"q\"\n","username":"me"})");
    std::string json = PostData{"bad \xff", "me"}.ToJson();
    auto parsed = nlohmann::json::parse(json);
    EXPECT_EQ(parsed["text"], "bad \xEF\xBF\xBD");
}

}  // namespace
