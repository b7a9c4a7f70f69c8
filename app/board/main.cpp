// vornik-board: the online leaderboard server. See docs/LEADERBOARD_API.md.
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>

#include "board/BoardConfig.h"
#include "board/BoardService.h"
#include "board/DataFolderLock.h"
#include "board/HttpServer.h"
#include "board/Periods.h"
#include "board/PostgresDatabase.h"
#include "board/SqlStore.h"
#include "board/SqliteDatabase.h"
#include "board/Verifier.h"
#include "board/VerifyPool.h"

using namespace Vornik::Board;

namespace {

std::string DefaultVerifier() {
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string("vornik-verify") : (self.parent_path() / "vornik-verify").string();
}

std::unique_ptr<Store> OpenStore(const BoardConfig& config, std::optional<DataFolderLock>& lock) {
    if (!config.postgres.empty())
        return std::make_unique<SqlStore>(std::make_unique<PostgresDatabase>(config.postgres, config.postgresRead));
    std::filesystem::create_directories(config.dataDir);
    lock.emplace(config.dataDir);
    // This process alone writes the file: board reads are answered from memory.
    return std::make_unique<SqlStore>(std::make_unique<SqliteDatabase>(config.dataDir + "/board.db"), SqlStore::Reads::Memory);
}

}  // namespace

int main(int argc, char** argv) {
    // A verifier that exits before reading its whole input must not take
    // the server down with it.
    signal(SIGPIPE, SIG_IGN);
    HttpServer::BlockStopSignals();
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << BoardConfig::Usage();
        return 0;
    }
    BoardConfig config;
    try {
        config = BoardConfig::Parse(args);
    } catch (const std::invalid_argument& e) {
        std::cerr << "vornik-board: " << e.what() << "\n" << BoardConfig::Usage();
        return 2;
    }
    if (config.verifier.empty()) config.verifier = DefaultVerifier();
    try {
        std::optional<DataFolderLock> lock;  // outlives the store: released after its last write
        std::unique_ptr<Store> store = OpenStore(config, lock);
        store->Migrate();
        // The boards' current periods are read now, before connections are
        // taken: with SQLite this loads their listings into memory, which
        // the first reads would otherwise wait for.
        for (int board = 0; board < 3; ++board)
            for (const std::string& period : Periods::KeysAt(Periods::NowMicros())) store->Top(board, period, 1, std::nullopt);
        Verifier verifier(config.verifier, {config.cpuSeconds, config.wallSeconds});
        std::vector<int> versions = config.gameVersions;
        if (versions.empty()) versions = verifier.Versions();
        if (versions.empty())
            std::cerr << "vornik-board: warning: the verifier " << config.verifier
                      << " names no run versions; every submission will be refused (see --game-versions)\n";
        VerifyPool pool(config.workers, static_cast<std::size_t>(config.queue));
        BoardService service(config, *store, verifier, pool, versions);
        HttpServer server(config, service);
        server.Listen();
        if (!config.portFile.empty()) {
            const std::string temporary = config.portFile + ".tmp";
            std::ofstream(temporary) << server.port() << "\n";
            std::filesystem::rename(temporary, config.portFile);
        }
        std::cerr << "vornik-board: listening on " << config.bind << ":" << server.port() << " ("
                  << (config.postgres.empty() ? "SQLite in " + config.dataDir : std::string("PostgreSQL")) << ", schema "
                  << store->SchemaVersion() << ")" << std::endl;
        server.Run();
        pool.Stop();
        store->Flush();
        std::cerr << "vornik-board: stopped" << std::endl;
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "vornik-board: " << e.what() << std::endl;
        return 1;
    }
}
