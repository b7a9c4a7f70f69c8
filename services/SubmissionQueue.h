#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/save/SqliteFile.h"

namespace Vornik {

// The online board's side of the save data, in one SQLite file
// "online.db" beside it (readable by its owner only): the player's id and
// token once registered, and the submissions not yet answered. A submission
// is written here before its first attempt, under a key of its own that the
// server uses to count a retry once, and leaves only when the server has
// answered it; so neither a kill nor a missing network loses one, and a
// restart sends what waits. Values only ever reach SQLite as bound parameters.
class SubmissionQueue {
public:
    static constexpr std::string_view kFileName = "online.db";

    struct Submission {
        std::int64_t id = 0;
        std::string key;
        int board = 0;
        std::int64_t score = 0;
        std::string name;
        std::string run;  // base64 of the recorded run
        int version = 0;  // the run's version
    };
    struct Credentials {
        std::string player;
        std::string token;  // never shown, logged or traced
        std::string name;   // the name the server has for the player
    };

    explicit SubmissionQueue(const std::filesystem::path& directory);

    // Keeps a submission; its key. std::runtime_error when the file cannot
    // take it (it then is not queued: the caller says so).
    std::string Enqueue(int board, std::int64_t score, std::string_view name, std::string_view run, int version);
    // The oldest waiting submission, as the file holds it now.
    std::optional<Submission> Oldest() const;
    // The server accepted it (or answered it for good): it leaves the queue.
    void Remove(std::string_view key);
    int waiting() const;

    std::optional<Credentials> credentials() const;
    void SetCredentials(const Credentials& credentials);
    void SetRegisteredName(std::string_view name);
    // The server no longer knows the token: register again at the next send.
    void ClearCredentials();

    bool persistent() const { return _file.persistent(); }
    const std::filesystem::path& path() const { return _file.path(); }

    // A fresh key of 32 hex digits from the system's random source.
    static std::string NewKey();

private:
    Engine::SqliteFile _file;
};

}  // namespace Vornik
