// The leaderboard's figures on this machine: a loader puts a million entries
// on one board, then server processes answer top-100 and rank-with-neighbours
// reads from 64 keep-alive connections (latency percentiles, reads a second
// and the servers' CPU time per read, which other load on the machine does
// not change), and the store takes accepted submissions (their latency,
// verification aside), one at a time and from 16 threads at once. Run for
// the embedded SQLite store and for a PostgreSQL server of its own, and for
// 1, 2 and 4 server processes on one PostgreSQL database. Reads are measured
// with the page cache off (every read goes to the store) and on.
//
//   BoardBench [--entries N] [--seconds S] [--store sqlite|postgres|both]
//              [--server PATH]   another vornik-board build, e.g. an older one
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <random>
#include <thread>
#include <vector>

#include "board/Periods.h"
#include "board/PostgresDatabase.h"
#include "board/PostgresServer.h"
#include "board/RankBuckets.h"
#include "board/SqlStore.h"
#include "board/SqliteDatabase.h"
#include "board/Tokens.h"

using namespace Vornik::Board;
using Clock = std::chrono::steady_clock;

namespace {

namespace http = boost::beast::http;

struct Options {
    std::int64_t entries = 1'000'000;
    double seconds = 5;
    std::string store = "both";
    int connections = 64;
    std::string server = BOARD_BIN;
};

// User and system CPU time a process has used, in seconds.
double CpuSeconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i == 14 || i == 15) ticks += std::stod(field);  // utime, stime
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The score of loaded entry i: spread over [0, 10^7) in a fixed order, with ties.
constexpr std::int64_t kScoreMultiplier = 2654435761;
constexpr std::int64_t kScoreRange = 10'000'000;

std::string PlayerId(std::int64_t i) {
    char text[40];
    std::snprintf(text, sizeof text, "%032llx", static_cast<unsigned long long>(i));
    return text;
}

// Players, entries of board 0 for all time and the counts per score bucket,
// each made by one statement inside the database.
void Load(SqlDatabase& db, std::int64_t n) {
    const bool postgres = db.dialect() == SqlDatabase::Dialect::Postgres;
    const std::string series = postgres ? "SELECT i FROM generate_series(1, $1) AS s(i)"
                                        : "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < $1) SELECT i FROM s";
    const std::string id = postgres ? "lpad(to_hex(i), 32, '0')" : "printf('%032x', i)";
    const std::string score = "((i * " + std::to_string(kScoreMultiplier) + ") % " + std::to_string(kScoreRange) + ")";
    db.Write([&](SqlConnection& c) {
        c.Exec("INSERT INTO players (id, token_hash, name, created_at) SELECT " + id + ", $2, 'P' || i, 0 FROM (" + series + ") q",
               {n, SqlBlob{Tokens::Digest("bench")}});
        c.Exec("INSERT INTO entries (board, period, player, nscore, at, run) SELECT 0, 'all', " + id + ", -" + score +
                   ", i, 0 FROM (" + series + ") q",
               {n});
        for (int level = 0; level < RankBuckets::kLevels; ++level)
            c.Exec("INSERT INTO rank_counts (board, period, level, bucket, n) SELECT 0, 'all', $1, (-nscore) >> " +
                       std::to_string(RankBuckets::kBits * level) +
                       ", COUNT(*) FROM entries WHERE board = 0 AND period = 'all' GROUP BY (-nscore) >> " +
                       std::to_string(RankBuckets::kBits * level),
                   {std::int64_t{level}});
    });
    if (postgres) db.Write([](SqlConnection& c) { c.Exec("ANALYZE"); });
    db.Flush();  // SQLite: the loaded pages leave the log for the file
}

struct Figures {
    std::vector<double> top, around;  // milliseconds
    double seconds = 0;
    std::int64_t errors = 0;
};

double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(p * static_cast<double>(values.size())))];
}

// `connections` keep-alive connections spread over the servers' ports, each
// sending top-100 and rank-with-5-neighbours reads in turn for `seconds`.
Figures Read(const std::vector<int>& ports, int connections, double seconds, std::int64_t entries) {
    std::vector<Figures> each(connections);
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < connections; ++t)
        threads.emplace_back([&, t] {
            boost::asio::io_context io;
            boost::beast::tcp_stream stream(io);
            try {
                stream.connect({boost::asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(ports[t % ports.size()])});
            } catch (const std::exception&) {
                ++each[t].errors;
                return;
            }
            boost::beast::flat_buffer buffer;
            std::mt19937_64 random(t);
            for (int i = 0; !stop; ++i) {
                const bool top = i % 2 == 0;
                const std::string target = top ? "/v1/boards/0/top?limit=100"
                                               : "/v1/boards/0/players/" + PlayerId(1 + static_cast<std::int64_t>(random() % entries)) +
                                                     "?neighbours=5";
                http::request<http::empty_body> request{http::verb::get, target, 11};
                request.set(http::field::host, "bench");
                const auto start = Clock::now();
                http::response<http::string_body> response;
                try {
                    http::write(stream, request);
                    http::read(stream, buffer, response);
                } catch (const std::exception&) {
                    ++each[t].errors;
                    return;
                }
                const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
                if (response.result_int() != 200) ++each[t].errors;
                (top ? each[t].top : each[t].around).push_back(ms);
            }
        });
    const auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    stop = true;
    for (auto& thread : threads) thread.join();
    Figures all;
    all.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    for (const Figures& f : each) {
        all.top.insert(all.top.end(), f.top.begin(), f.top.end());
        all.around.insert(all.around.end(), f.around.begin(), f.around.end());
        all.errors += f.errors;
    }
    return all;
}

// A vornik-board process on the store, answering on the port it writes.
class Server {
public:
    Server(const std::string& program, const std::vector<std::string>& storeArgs, const std::string& dir) {
        static int count = 0;
        const std::string portFile = dir + "/port-" + std::to_string(++count);
        std::vector<std::string> args = {program, "--port", "0", "--port-file", portFile, "--threads", "8",
                                         "--rate-address", "1000000000", "--verifier", "/bin/false"};
        args.insert(args.end(), storeArgs.begin(), storeArgs.end());
        _pid = fork();
        if (_pid == 0) {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 2);  // the request log would cost the figures a write per read
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        for (int i = 0; i < 3000 && !std::filesystem::exists(portFile); ++i) {
            if (waitpid(_pid, nullptr, WNOHANG) == _pid) throw std::runtime_error("vornik-board exited at start");
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::ifstream(portFile) >> _port;
        if (_port <= 0) throw std::runtime_error("vornik-board did not start");
    }
    ~Server() {
        kill(_pid, SIGTERM);
        waitpid(_pid, nullptr, 0);
    }
    int port() const { return _port; }
    pid_t pid() const { return _pid; }

private:
    pid_t _pid = -1;
    int _port = 0;
};

void ReportReads(const std::string& what, const Figures& f, double cpuSeconds) {
    std::vector<double> all = f.top;
    all.insert(all.end(), f.around.begin(), f.around.end());
    const double reads = static_cast<double>(all.size());
    std::printf("%-58s top-100 p50 %.3f p99 %.3f ms | around p50 %.3f p99 %.3f ms | all p99 %.3f ms | %.0f reads/s | "
                "%.0f us CPU/read%s\n",
                what.c_str(), Percentile(f.top, 0.5), Percentile(f.top, 0.99), Percentile(f.around, 0.5),
                Percentile(f.around, 0.99), Percentile(all, 0.99), reads / f.seconds, reads > 0 ? cpuSeconds * 1e6 / reads : 0.0,
                f.errors ? (" (" + std::to_string(f.errors) + " errors)").c_str() : "");
    std::fflush(stdout);
}

// Accepted submissions straight into the store from `threads` threads at
// once: new players and players raising their best, each in all three
// periods.
void Submissions(Store& store, std::int64_t entries, const std::string& what, int threads) {
    constexpr int kTotal = 2000;
    std::vector<std::vector<double>> each(threads);
    std::vector<std::thread> workers;
    const auto begin = Clock::now();
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            std::mt19937_64 random(7 + t);
            const std::string run(600, 'r');
            for (int i = t; i < kTotal; i += threads) {
                std::string player;
                if (i % 2 == 0) {
                    player = Tokens::NewPlayerId();
                    store.CreatePlayer({player, Tokens::Digest("x"), "New", 0});
                } else {
                    player = PlayerId(1 + static_cast<std::int64_t>(random() % entries));
                }
                Submission s{player, 0, static_cast<std::int64_t>(random() % kScoreRange), 1, run,
                             "k" + std::to_string(threads) + "-" + std::to_string(i), Periods::NowMicros(), {}};
                s.periods = Periods::KeysAt(s.at);
                const auto start = Clock::now();
                store.Submit(s);
                each[t].push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            }
        });
    for (auto& worker : workers) worker.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    std::vector<double> ms;
    for (const auto& e : each) ms.insert(ms.end(), e.begin(), e.end());
    std::printf("%-58s accepted submission p50 %.3f ms p99 %.3f ms | %.0f submissions/s (store only, %d at a time)\n",
                what.c_str(), Percentile(ms, 0.5), Percentile(ms, 0.99), static_cast<double>(kTotal) / seconds, threads);
    std::fflush(stdout);
}

// The floor under a durable submission: how long this disk takes to sync
// a 4 KB write, in the folder the SQLite store uses.
void ReportSync(const std::string& dir) {
    const std::string path = dir + "/sync-probe";
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return;
    std::vector<double> ms;
    const std::string block(4096, 'x');
    for (int i = 0; i < 300; ++i) {
        if (write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size())) break;
        const auto start = Clock::now();
        if (fsync(fd) != 0) break;
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    close(fd);
    std::remove(path.c_str());
    std::printf("%-58s fsync of 4 KB p50 %.3f ms p99 %.3f ms (the floor of a durable commit)\n", "This disk:",
                Percentile(ms, 0.5), Percentile(ms, 0.99));
    std::fflush(stdout);
}

void Bench(const Options& o, bool postgres) {
    const std::string dir = BoardTest::TempDir("bench");
    std::unique_ptr<BoardTest::PostgresServer> pg;
    std::string url;
    std::unique_ptr<SqlDatabase> db;
    if (postgres) {
        pg = std::make_unique<BoardTest::PostgresServer>();
        url = pg->NewDatabase();
        db = std::make_unique<PostgresDatabase>(url);
    } else {
        db = std::make_unique<SqliteDatabase>(dir + "/board.db");
    }
    SqlDatabase& database = *db;
    // As the server keeps it: SQLite's board reads from the listing in memory.
    SqlStore store(std::move(db), postgres ? SqlStore::Reads::Database : SqlStore::Reads::Memory);
    store.Migrate();
    const auto start = Clock::now();
    Load(database, o.entries);
    const std::string name = postgres ? "PostgreSQL" : "SQLite";
    std::printf("%s: loaded %lld entries in %.1f s\n", name.c_str(), static_cast<long long>(o.entries),
                std::chrono::duration<double>(Clock::now() - start).count());
    {
        // The store's own cost per read, on one thread, without HTTP (after
        // a first read, which loads SQLite's listing into memory).
        const auto first = Clock::now();
        store.Top(0, "all", 1, std::nullopt);
        const double firstSeconds = std::chrono::duration<double>(Clock::now() - first).count();
        std::mt19937_64 random(3);
        const auto t0 = Clock::now();
        constexpr int kCalls = 2000;
        for (int i = 0; i < kCalls; ++i) store.Around(0, "all", PlayerId(1 + static_cast<std::int64_t>(random() % o.entries)), 5);
        const auto t1 = Clock::now();
        for (int i = 0; i < kCalls / 10; ++i) store.Top(0, "all", 100, std::nullopt);
        const auto t2 = Clock::now();
        std::printf("%-58s store only, one thread: around %.0f us, top-100 %.0f us (first read %.2f s)\n", (name + ",").c_str(),
                    std::chrono::duration<double, std::micro>(t1 - t0).count() / kCalls,
                    std::chrono::duration<double, std::micro>(t2 - t1).count() / (kCalls / 10), firstSeconds);
    }
    const std::vector<std::string> storeArgs =
        postgres ? std::vector<std::string>{"--postgres", url} : std::vector<std::string>{"--data", dir};
    struct Setup {
        int processes;
        bool pageCache;
    };
    const std::vector<Setup> setups = postgres ? std::vector<Setup>{{1, false}, {1, true}, {2, true}, {4, true}}
                                               : std::vector<Setup>{{1, false}, {1, true}};
    for (const Setup& setup : setups) {
        std::vector<std::string> args = storeArgs;
        // Without the flag, an older build that has no page cache runs too.
        if (!setup.pageCache) args.insert(args.end(), {"--cache-seconds", "0"});
        const std::string what = name + ", " + std::to_string(setup.processes) + " server process" +
                                 (setup.processes > 1 ? "es" : "") + ", " + std::to_string(o.connections) +
                                 " conns, page cache " + (setup.pageCache ? "on" : "off");
        std::vector<std::unique_ptr<Server>> servers;
        std::vector<int> ports;
        try {
            for (int i = 0; i < setup.processes; ++i) {
                servers.push_back(std::make_unique<Server>(o.server, args, dir));
                ports.push_back(servers.back()->port());
            }
        } catch (const std::exception& e) {
            std::printf("%-58s skipped: %s\n", what.c_str(), e.what());  // e.g. a build without --cache-seconds
            continue;
        }
        Read(ports, o.connections, 0.5, o.entries);  // warm the caches and the connection pools
        double cpu = 0;
        for (const auto& server : servers) cpu -= CpuSeconds(server->pid());
        const Figures figures = Read(ports, o.connections, o.seconds, o.entries);
        for (const auto& server : servers) cpu += CpuSeconds(server->pid());
        ReportReads(what, figures, cpu);
    }
    ReportSync(dir);
    Submissions(store, o.entries, name + ",", 1);
    Submissions(store, o.entries, name + ",", 16);
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        if (flag.rfind("--benchmark_", 0) == 0) continue;  // `make bench` passes Google Benchmark's flags to all
        if (i + 1 >= argc) {
            std::cerr << "BoardBench: flag '" << flag << "' needs a value\n";
            return 2;
        }
        const std::string value = argv[++i];
        if (flag == "--entries") o.entries = std::stoll(value);
        else if (flag == "--seconds") o.seconds = std::stod(value);
        else if (flag == "--store") o.store = value;
        else if (flag == "--connections") o.connections = std::stoi(value);
        else if (flag == "--server") o.server = value;
        else {
            std::cerr << "BoardBench: unknown flag '" << flag << "'\n";
            return 2;
        }
    }
    signal(SIGPIPE, SIG_IGN);
    try {
        if (o.store != "postgres") Bench(o, false);
        if (o.store != "sqlite") {
            if (BoardTest::PostgresServer::Available()) Bench(o, true);
            else std::printf("PostgreSQL: skipped, its server programs are not in %s\n", BoardTest::PostgresServer::BinDir().c_str());
        }
    } catch (const std::exception& e) {
        std::cerr << "BoardBench: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
