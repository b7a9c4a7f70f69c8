/*
 * Sends each message to stderr, an optional file and the registered sinks, all held in one shared
 * state. Only stderr is filtered by level. LogCapture is itself a sink, registered for exactly as
 * long as it lives.
 */
#include "engine/core/Log.h"

#include <algorithm>

namespace Engine {

namespace {
struct LogState {
    std::FILE* file = nullptr;
    LogLevel consoleLevel = LogLevel::Info;
    struct Entry {
        int token;
        Log::Sink sink;
    };
    std::vector<Entry> sinks;
    int nextToken = 1;
    ~LogState() {
        if (file) std::fclose(file);
    }
};
// Built on first use, so logging also works from static initialisers in other sources.
LogState& State() {
    static LogState s;
    return s;
}
}  // namespace

const char* Log::LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "info";
}

void Log::Write(LogLevel level, std::string_view text) {
    LogState& s = State();
    // With the console level at Warning (1), an Info message (0) skips stderr but still reaches
    // the file and the sinks.
    if (level >= s.consoleLevel) fmt::print(stderr, "[{}] {}\n", LevelName(level), text);
    if (s.file) {
        fmt::print(s.file, "[{}] {}\n", LevelName(level), text);
        // Flushing per message keeps the lines already written if the process dies abruptly.
        std::fflush(s.file);
    }
    for (std::size_t i = 0; i < s.sinks.size(); ++i) s.sinks[i].sink(level, text);
}

bool Log::SetFile(const std::string& path) {
    LogState& s = State();
    if (s.file) std::fclose(s.file);
    // Cleared before the new open, so a failed open leaves file logging off rather than a closed
    // handle in use.
    s.file = nullptr;
    if (path.empty()) return true;
    s.file = std::fopen(path.c_str(), "a");
    return s.file != nullptr;
}

void Log::SetConsoleLevel(LogLevel level) { State().consoleLevel = level; }

int Log::AddSink(Sink sink) {
    LogState& s = State();
    int token = s.nextToken++;
    s.sinks.push_back({token, std::move(sink)});
    return token;
}

void Log::RemoveSink(int token) {
    std::erase_if(State().sinks, [token](const LogState::Entry& e) { return e.token == token; });
}

// The sink captures this, so the destructor has to remove it before _entries goes away.
LogCapture::LogCapture()
    : _token(Log::AddSink([this](LogLevel l, std::string_view t) { _entries.push_back({l, std::string(t)}); })) {}

LogCapture::~LogCapture() { Log::RemoveSink(_token); }

bool LogCapture::Contains(LogLevel level, std::string_view text) const {
    return std::any_of(_entries.begin(), _entries.end(),
                       [&](const Entry& e) { return e.level == level && e.text.find(text) != std::string::npos; });
}

int LogCapture::Count(LogLevel level) const {
    return static_cast<int>(std::count_if(_entries.begin(), _entries.end(), [&](const Entry& e) { return e.level == level; }));
}

}  // namespace Engine
