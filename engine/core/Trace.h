#pragma once
#include <nlohmann/json.hpp>

#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

namespace Engine {

// The run trace: one JSON object a line, written as things happen, for replays,
// bots and end-to-end tests. Every line carries "t" (unscaled seconds since
// start-up), "frame" and "event". Off unless a run opens it, and then callers
// guard with enabled() so that building the members costs nothing in play.
class Trace {
public:
    using Sink = std::function<void(const nlohmann::json&)>;

    static bool enabled() { return _enabled; }

    // Writes to a file ("-" is standard output). Throws std::runtime_error
    // when the file cannot be opened.
    static void OpenFile(const std::string& path);
    // Receives every line as an object (tests); replaces a file.
    static void SetSink(Sink sink);
    static void Close();

    // `members` is an object; "t", "frame" and "event" are put in front of it.
    static void Emit(std::string_view event, const nlohmann::json& members = nlohmann::json::object());
    static void Flush();

    // True once a write to the trace file failed (a full disk, a closed
    // pipe); failure() says why. Lines after it are dropped. OpenFile clears it.
    static bool failed() { return _failed; }
    static const std::string& failure();
    // Forgets a failure once it has been reported (a new run starts).
    static void ClearFailure();

private:
    static void Fail(int error);

    static inline bool _enabled = false;
    static inline bool _failed = false;
};

}  // namespace Engine
