// Seeded random tests of what reads outside input: the HTTP request parser
// of the running server (mutations of the requests kept in
// tests/data/board/corpus), the run codecs and the reader of the verifier's
// answers. Each must refuse or accept cleanly, never crash or hang. The seed
// is printed, so a failure can be played again with BOARD_FUZZ_SEED.
#include <random>

#include "board/BoardTestSupport.h"
#include "board/RunCodec.h"
#include "board/Verifier.h"

using namespace BoardTest;
using namespace Vornik::Board;

namespace {

std::uint64_t Seed() {
    const char* text = std::getenv("BOARD_FUZZ_SEED");
    const std::uint64_t seed = text ? std::stoull(text) : 20270104;
    std::cout << "BOARD_FUZZ_SEED=" << seed << "\n";
    return seed;
}

std::vector<std::string> Corpus() {
    std::vector<std::string> corpus;
    for (const auto& file : std::filesystem::directory_iterator(std::string(BOARD_TEST_DATA) + "/corpus"))
        corpus.push_back(ReadFile(file.path()));
    std::sort(corpus.begin(), corpus.end());
    return corpus;
}

// One of a few byte-level changes a broken or hostile client makes.
std::string Mutate(std::string text, std::mt19937_64& random, const std::vector<std::string>& corpus) {
    const int changes = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < changes; ++i) {
        const std::size_t at = text.empty() ? 0 : random() % text.size();
        switch (random() % 7) {
            case 0: if (!text.empty()) text[at] = static_cast<char>(random()); break;
            case 1: text.insert(at, 1 + random() % 8, static_cast<char>(random())); break;
            case 2: text.erase(at, random() % 16); break;
            case 3: text.resize(at); break;
            case 4: text.insert(at, text.substr(at, random() % 64)); break;
            case 5: {  // splice with another request
                const std::string& other = corpus[random() % corpus.size()];
                text = text.substr(0, at) + other.substr(random() % other.size());
                break;
            }
            case 6: {  // a number made huge or negative
                static const char* const numbers[] = {"99999999999999999999", "-1", "0x10", "1e308", "18446744073709551616"};
                const std::size_t digit = text.find_first_of("0123456789", at);
                if (digit != std::string::npos) text.replace(digit, 1, numbers[random() % 5]);
                break;
            }
        }
    }
    return text;
}

// Sends raw bytes, ends the sending side and reads what comes back.
std::string Exchange(int port, const std::string& bytes) {
    boost::asio::io_context io;
    boost::asio::ip::tcp::socket socket(io);
    socket.connect({boost::asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)});
    boost::system::error_code ec;
    boost::asio::write(socket, boost::asio::buffer(bytes), ec);
    socket.shutdown(boost::asio::ip::tcp::socket::shutdown_send, ec);
    std::string answer;
    char buffer[4096];
    for (;;) {
        const std::size_t n = socket.read_some(boost::asio::buffer(buffer), ec);
        if (ec) break;
        answer.append(buffer, n);
    }
    return answer;
}

TEST(FuzzTest, TheRequestParserAnswersOrClosesOnMutatedRequests) {
    const std::string dir = TempDir("fuzz");
    BoardProcess server({"--data", dir + "/data", "--verifier", VerifierBin(), "--rate-address", "100000",
                         "--request-timeout", "2", "--allow-origin", "https://play.example"});
    const std::vector<std::string> corpus = Corpus();
    ASSERT_GE(corpus.size(), 5u);
    std::mt19937_64 random(Seed());
    int answered = 0;
    for (int i = 0; i < 300; ++i) {
        const std::string request = Mutate(corpus[random() % corpus.size()], random, corpus);
        const std::string answer = Exchange(server.port(), request);
        if (answer.empty()) continue;  // closed without a word: allowed for what is not HTTP
        ++answered;
        // A status line, and never a server fault: the client's bytes are the client's problem.
        ASSERT_EQ(answer.rfind("HTTP/1.1 ", 0), 0u) << answer.substr(0, 200);
        const int status = std::stoi(answer.substr(9, 3));
        EXPECT_TRUE(status >= 200 && status < 500) << status << " for\n" << request << "\n---\n" << answer.substr(0, 300);
    }
    EXPECT_GT(answered, 30);
    // Unmutated, every request of the corpus gets an answer.
    for (const std::string& request : corpus) EXPECT_EQ(Exchange(server.port(), request).rfind("HTTP/1.1 ", 0), 0u) << request;
    Client client(server.port());
    EXPECT_EQ(client.Get("/health").status, 200) << server.log();
}

TEST(FuzzTest, RunCodecsRefuseOrRoundTripMutatedInput) {
    std::mt19937_64 random(Seed());
    const std::vector<std::string> corpus = Corpus();
    for (int i = 0; i < 3000; ++i) {
        const std::string bytes = Mutate(corpus[random() % corpus.size()], random, corpus);
        const std::string encoded = RunCodec::EncodeBase64(bytes);
        ASSERT_EQ(RunCodec::DecodeBase64(encoded), bytes);
        // A decoded mutation is exactly what re-encodes to it: no lenient reading.
        const std::string text = Mutate(encoded, random, corpus);
        if (auto decoded = RunCodec::DecodeBase64(text)) {
            EXPECT_EQ(RunCodec::EncodeBase64(*decoded), text);
        }
        const std::string compressed = RunCodec::Compress(bytes);
        ASSERT_EQ(RunCodec::Decompress(compressed, bytes.size()), bytes);
        if (!bytes.empty()) {
            EXPECT_FALSE(RunCodec::Decompress(compressed, bytes.size() - 1)) << "inflating past the limit";
        }
        const std::size_t limit = 1 + random() % 4096;
        if (auto inflated = RunCodec::Decompress(Mutate(compressed, random, corpus), limit)) {
            EXPECT_LE(inflated->size(), limit);
        }
    }
}

TEST(FuzzTest, VerifierAnswersAreReadWithoutTrustingThem) {
    std::mt19937_64 random(Seed());
    const std::vector<std::string> answers = {
        R"({"ok":true,"version":1,"game":"1.0.0","mode":"TimeAttack","board":0,"score":1562,"result":true,"level":1,"frames":900,"seconds":15.0})",
        R"({"ok":false,"error":"mismatch","detail":"the playback scores 10"})",
        R"({"ok":false,"error":"internal","detail":"cannot load the scene"})",
    };
    for (int i = 0; i < 5000; ++i) {
        const std::string line = Mutate(answers[random() % answers.size()], random, answers);
        const Verdict v = Verifier::Parse(line);
        if (v.outcome == Verdict::Outcome::Played) {
            // Whatever was read is a verdict the server can act on safely.
            EXPECT_GE(v.score, 0) << line;
            EXPECT_LE(v.score, 9007199254740991) << line;
        } else {
            EXPECT_FALSE(v.reason.empty()) << line;
        }
    }
    // The three answers themselves.
    EXPECT_EQ(Verifier::Parse(answers[0]).outcome, Verdict::Outcome::Played);
    EXPECT_EQ(Verifier::Parse(answers[0]).score, 1562);
    EXPECT_EQ(Verifier::Parse(answers[1]).outcome, Verdict::Outcome::Refused);
    EXPECT_EQ(Verifier::Parse(answers[1]).reason, "mismatch");
    EXPECT_EQ(Verifier::Parse(answers[2]).outcome, Verdict::Outcome::Failed) << "the verifier's own fault is not the run's";
}

}  // namespace
