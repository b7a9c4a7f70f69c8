#pragma once
// The periods a board is ranked over: all time, the ISO week and the day,
// both in UTC. Each period has a key: "all", "2026-W52", "2026-12-25".
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Vornik::Board {

class Periods {
public:
    // The keys a submission made at `micros` (since the epoch) counts in.
    static std::vector<std::string> KeysAt(std::int64_t micros);
    // The key asked for by a reader: `kind` "all", "week" or "day", and an
    // optional date "YYYY-MM-DD" inside a past period (default: the current
    // one at `nowMicros`). Empty when either is malformed.
    static std::optional<std::string> Resolve(const std::string& kind, const std::string& date, std::int64_t nowMicros);
    static std::int64_t NowMicros();
};

}  // namespace Vornik::Board
