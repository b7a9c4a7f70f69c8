#pragma once
// The server's settings, from its command line.
#include <map>
#include <string>
#include <vector>

namespace Vornik::Board {

struct BoardConfig {
    std::string bind = "127.0.0.1";
    int port = 8080;
    std::string portFile;  // where the bound port is written (useful with --port 0)
    std::string dataDir = "board-data";
    std::string postgres, postgresRead;
    std::string verifier;  // default: vornik-verify beside this program
    std::vector<int> gameVersions;  // default: what the verifier says it plays
    int threads = 4;
    int workers = 4;
    int queue = 64;
    // An honest hour of Survival plays back in seconds of CPU; a run made to
    // cost time is cut off here.
    double cpuSeconds = 20.0;
    double wallSeconds = 60.0;
    std::size_t maxBody = 512 * 1024;
    std::size_t maxRun = 256 * 1024;  // decoded run bytes
    std::map<std::string, double> maxSeconds = {{"Choiwari", 600}, {"TimeAttack", 900}, {"Survival", 3600}};
    double idleSeconds = 30;
    double requestSeconds = 10;
    double addressRate = 50, addressBurst = 100;  // requests a second per address
    double submitRate = 0.2, submitBurst = 10;    // submissions a second per player
    std::string trustedProxy;  // its X-Forwarded-For names the client
    std::vector<std::string> allowOrigins;  // browser origins allowed to call the API ("*": any)
    double drainSeconds = 15;
    // How long a top-N page may be answered from memory. This process's own
    // writes renew the pages at once; another process's writes to a shared
    // PostgreSQL database show after at most this long.
    double cacheSeconds = 1.0;

    // Throws std::invalid_argument naming the flag at fault.
    static BoardConfig Parse(const std::vector<std::string>& args);
    static std::string Usage();
};

}  // namespace Vornik::Board
