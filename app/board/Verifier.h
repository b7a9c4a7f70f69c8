#pragma once
// Plays a recorded run back by running the verifier program on it: one child
// process per run (the game's simulation is process-wide, and a process is
// the unit the kernel can limit), the run on its standard input, one JSON
// line on its standard output:
//   {"ok": true, "version": 1, "mode": "TimeAttack", "board": 0, "score": 12345, "result": true, "seconds": 131.2}
//   {"ok": false, "error": "malformed", "detail": "..."}
// An error other than "internal" is the run's fault and its reason is passed
// on to the client; "internal" means the verifier could not do its work.
// The child gets a CPU-time limit and a wall-clock deadline.
#include <cstdint>
#include <string>
#include <vector>

namespace Vornik::Board {

struct Verdict {
    // Played: the fields below are the replayed game's. Refused: the run
    // itself is at fault (`reason` is machine-readable). Failed: the
    // verifier could not do its work; the run is not to blame.
    enum class Outcome { Played, Refused, Failed };
    Outcome outcome = Outcome::Failed;
    std::string reason;
    std::string detail;
    int version = 0;
    std::string mode;
    int board = -1;
    std::int64_t score = 0;
    bool result = false;
    double seconds = 0;
};

class Verifier {
public:
    struct Limits {
        double cpuSeconds = 20.0;
        double wallSeconds = 60.0;
    };
    Verifier(std::string path, Limits limits);

    Verdict Verify(const std::string& run) const;
    // The run format versions the verifier plays, from `PATH --versions`
    // ({"versions": [1]}); empty when it does not say.
    std::vector<int> Versions() const;
    const std::string& path() const { return _path; }

    // Reads one verdict line; exposed for tests of odd verifier answers.
    static Verdict Parse(const std::string& line);

private:
    struct ChildResult {
        std::string out, err;
        int status = 0;
        bool timedOut = false;
        bool spawned = false;
    };
    ChildResult RunChild(const std::vector<std::string>& args, const std::string& input) const;

    std::string _path;
    Limits _limits;
};

}  // namespace Vornik::Board
