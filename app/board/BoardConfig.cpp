/*
 * Turns the server's command line into a BoardConfig. Parse starts from the struct's defaults,
 * walks the arguments once from left to right and lets each flag overwrite its field, passing
 * numbers through two helpers that hold them to a range. A repeated flag replaces what it set
 * before, except that --allow-origin adds to a list and --max-seconds sets one mode at a time. An
 * argument it refuses ends the parse with an exception, so the caller gets no half-filled result.
 * Usage states the defaults as plain text, to be kept in step by hand.
 */
#include "board/BoardConfig.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>
#include <thread>

namespace Vornik::Board {

namespace {

// The whole text must be the number: from_chars stops at the first character it cannot use, so its
// end is compared with the text's end. "2.5" passes; "2.5s" and an empty text do not. Both bounds
// are themselves allowed.
double Number(const std::string& flag, const std::string& text, double low, double high) {
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high)
        throw std::invalid_argument("flag '" + flag + "' needs a number from " + std::to_string(low) + " to " +
                                    std::to_string(high) + ", not '" + text + "'");
    return value;
}

// The range is checked in Number, so a value too large for int is refused before the cast. "4.0"
// and "1e3" count as whole, 4 and 1000; "2.5" would be cut to 2, differs from it and is refused.
int Whole(const std::string& flag, const std::string& text, int low, int high) {
    const double value = Number(flag, text, low, high);
    if (value != static_cast<int>(value)) throw std::invalid_argument("flag '" + flag + "' needs a whole number");
    return static_cast<int>(value);
}

}  // namespace

std::string BoardConfig::Usage() {
    return "usage: vornik-board [--data DIR | --postgres URL [--postgres-read URL]] [--port N] [--bind ADDR]\n"
           "  --port-file FILE       write the bound port there (with --port 0)\n"
           "  --verifier PATH        the run verifier (default: vornik-verify beside this program)\n"
           "  --game-versions 1,2    run versions accepted (default: those the verifier names)\n"
           "  --threads N            network threads (one per core, 2 to 16)\n"
           "  --workers N            verification workers (4); --queue N waiting submissions (64)\n"
           "  --cpu-limit S          CPU seconds per verification (20); --wall-limit S (60)\n"
           "  --max-body BYTES       request body cap (524288); --max-run BYTES decoded run cap (262144)\n"
           "  --max-seconds MODE=S   simulated length cap per mode (Choiwari=600, TimeAttack=900, Survival=3600)\n"
           "  --idle-timeout S       keep-alive idle limit (30); --request-timeout S whole request (10)\n"
           "  --rate-address R       requests a second per address (50), burst twice that\n"
           "  --rate-submit R        submissions a second per player (0.2), burst 10\n"
           "  --trusted-proxy ADDR   take the client address from that proxy's X-Forwarded-For\n"
           "  --cache-seconds S      how long a top-N page may be answered from memory (1; 0: never)\n"
           "  --allow-origin ORIGIN  let web pages of ORIGIN (https://host[:port], or *) call the API; repeatable\n";
}

BoardConfig BoardConfig::Parse(const std::vector<std::string>& args) {
    BoardConfig c;
    // hardware_concurrency may return 0 when the count is unknown, which the clamp turns into 2;
    // 32 cores give 16. The --threads flag is not held to this range and takes 1 to 256.
    c.threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 2u, 16u));
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& flag = args[i];
        // Moves i onto the value, so the loop's own step lands on the next flag; a branch must
        // therefore call it once. The next argument is taken as it stands, even if it looks like a
        // flag.
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw std::invalid_argument("flag '" + flag + "' needs a value");
            return args[++i];
        };
        if (flag == "--port") c.port = Whole(flag, value(), 0, 65535);
        else if (flag == "--bind") c.bind = value();
        else if (flag == "--port-file") c.portFile = value();
        else if (flag == "--data") c.dataDir = value();
        else if (flag == "--postgres") c.postgres = value();
        else if (flag == "--postgres-read") c.postgresRead = value();
        else if (flag == "--verifier") c.verifier = value();
        else if (flag == "--game-versions") {
            const std::string& list = value();
            // A list replaces an earlier one instead of adding to it.
            c.gameVersions.clear();
            // For "1,2" the pieces start at 0 and 2, and start ends at 4. The <= gives a trailing
            // comma an empty last piece, which Number refuses, so "1," is an error.
            for (std::size_t start = 0; start <= list.size();) {
                std::size_t end = list.find(',', start);
                if (end == std::string::npos) end = list.size();
                c.gameVersions.push_back(Whole(flag, list.substr(start, end - start), 1, 1000000));
                start = end + 1;
            }
        } else if (flag == "--threads") c.threads = Whole(flag, value(), 1, 256);
        else if (flag == "--workers") c.workers = Whole(flag, value(), 1, 256);
        else if (flag == "--queue") c.queue = Whole(flag, value(), 1, 100000);
        else if (flag == "--cpu-limit") c.cpuSeconds = Number(flag, value(), 0.1, 3600);
        else if (flag == "--wall-limit") c.wallSeconds = Number(flag, value(), 0.1, 3600);
        else if (flag == "--max-body") c.maxBody = static_cast<std::size_t>(Whole(flag, value(), 1024, 1 << 30));
        else if (flag == "--max-run") c.maxRun = static_cast<std::size_t>(Whole(flag, value(), 64, 1 << 30));
        else if (flag == "--max-seconds") {
            const std::string& pair = value();
            const std::size_t eq = pair.find('=');
            // Without '=' this is the whole text, and the test below refuses it. The known modes
            // are the keys the map began with, so a misspelt mode cannot add one.
            const std::string mode = pair.substr(0, eq);
            if (eq == std::string::npos || !c.maxSeconds.count(mode))
                throw std::invalid_argument("flag '--max-seconds' needs MODE=S with a mode of Choiwari, TimeAttack, Survival");
            c.maxSeconds[mode] = Number(flag, pair.substr(eq + 1), 1, 1e7);
        } else if (flag == "--idle-timeout") c.idleSeconds = Number(flag, value(), 0.1, 3600);
        else if (flag == "--request-timeout") c.requestSeconds = Number(flag, value(), 0.1, 3600);
        else if (flag == "--rate-address") {
            c.addressRate = Number(flag, value(), 0.001, 1e9);
            // A rate of 20 gives a burst of 40. The --rate-submit flag changes its rate alone and
            // leaves that burst at 10.
            c.addressBurst = c.addressRate * 2;
        } else if (flag == "--rate-submit") c.submitRate = Number(flag, value(), 0.001, 1e9);
        else if (flag == "--cache-seconds") c.cacheSeconds = Number(flag, value(), 0, 60);
        else if (flag == "--trusted-proxy") c.trustedProxy = value();
        else if (flag == "--allow-origin") {
            const std::string& origin = value();
            // An origin is a scheme and host, never a path; a slip such as a
            // trailing slash would match no browser and fail silently.
            const bool web = origin.rfind("http://", 0) == 0 || origin.rfind("https://", 0) == 0;
            const std::size_t hostStart = origin.find("://") + 3;
            if (origin != "*" && (!web || origin.size() == hostStart || origin.find('/', hostStart) != std::string::npos))
                throw std::invalid_argument("flag '--allow-origin' needs * or scheme://host[:port], not '" + origin + "'");
            c.allowOrigins.push_back(origin);
        }
        else throw std::invalid_argument("unknown flag '" + flag + "'");
    }
    // Checked after the loop so that the two flags may come in either order.
    if (!c.postgresRead.empty() && c.postgres.empty())
        throw std::invalid_argument("flag '--postgres-read' needs '--postgres' too");
    return c;
}

}  // namespace Vornik::Board
