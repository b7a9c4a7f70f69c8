/*
 * Spawns a child program, feeds it a run through a pipe, collects what it prints and turns the
 * first output line into a Verdict. RunChild does the process work and hands back a ChildResult;
 * Verify and Versions both call it and then read the JSON. Verify judges how the child ended
 * before it looks at the output, since a killed child may have left half a line. The pipes,
 * buffers and deadline belong to a single RunChild call, so calls share no changing state.
 */
#include "board/Verifier.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <cstring>

extern char** environ;

namespace Vornik::Board {

namespace {

// Bound on the text kept from each output stream. RunChild tests it before appending a read of up
// to 4096 bytes, so a text of 65535 bytes can still grow to 69631.
constexpr std::size_t kMaxOutput = 64 * 1024;

// Owns both ends of a pipe, so each way out of RunChild closes them. An end of -1 is closed or was
// never opened, which lets Close be called twice on the same end.
struct Pipe {
    int fd[2] = {-1, -1};
    Pipe() {
        // O_CLOEXEC keeps these descriptors out of programs that other threads spawn at the same
        // moment; a copy held there would delay end of file.
        if (pipe2(fd, O_CLOEXEC) != 0) fd[0] = fd[1] = -1;
    }
    ~Pipe() {
        Close(0);
        Close(1);
    }
    void Close(int end) {
        if (fd[end] >= 0) close(fd[end]);
        fd[end] = -1;
    }
};

Verdict Failed(const std::string& detail) {
    Verdict v;
    v.outcome = Verdict::Outcome::Failed;
    v.reason = "verifier failed";
    v.detail = detail;
    return v;
}

}  // namespace

Verifier::Verifier(std::string path, Limits limits) : _path(std::move(path)), _limits(limits) {}

Verifier::ChildResult Verifier::RunChild(const std::vector<std::string>& args, const std::string& input) const {
    ChildResult result;
    Pipe in, out, err;
    if (in.fd[0] < 0 || out.fd[0] < 0 || err.fd[0] < 0) return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copies made by dup2 lack the close-on-exec flag, so 0, 1 and 2 survive into the child.
    // Closing from 3 upwards has to come last, as it shuts the descriptors the copies are made
    // from.
    posix_spawn_file_actions_adddup2(&actions, in.fd[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out.fd[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err.fd[1], 2);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    std::vector<std::string> argStore = args;
    argStore.insert(argStore.begin(), _path);
    std::vector<char*> argv;
    // argv points into argStore, so the pointers are taken only after the program path is
    // inserted; a later insert could move the strings.
    for (std::string& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The child starts with no signal blocked and the server's ignored
    // SIGPIPE back to its default.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int s : {SIGPIPE, SIGTERM, SIGINT}) sigaddset(&defaults, s);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, _path.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (rc != 0) return result;
    result.spawned = true;
    // The limit lands microseconds after the start, long before the child
    // can have used a measurable part of it; it covers the child alone.
    const rlim_t cpu = static_cast<rlim_t>(std::ceil(_limits.cpuSeconds));
    // Soft limit, then hard limit, in whole seconds: 2.5 becomes 3 and 4. SIGXCPU comes at the
    // soft limit and SIGKILL at the hard one, which is why Verify looks for both.
    const struct rlimit limit = {cpu, cpu + 1};
    prlimit(pid, RLIMIT_CPU, &limit, nullptr);
    // The parent gives up the child's ends. If it kept its own copies of the write ends, the reads
    // below would never see end of file.
    in.Close(0);
    out.Close(1);
    err.Close(1);
    // A blocking write of a large run could stall here while the child stalls too, waiting for its
    // output to be read. Non-blocking, a write takes only what fits.
    fcntl(in.fd[1], F_SETFL, O_NONBLOCK);

    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                               std::chrono::duration<double>(_limits.wallSeconds));
    std::size_t written = 0;
    if (input.empty()) in.Close(1);
    // Ends when both output streams are at end of file, whether or not the child took all its
    // input.
    while (out.fd[0] >= 0 || err.fd[0] >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            result.timedOut = true;
            break;
        }
        pollfd fds[3];
        int n = 0;
        // A closed pipe is left out of the array and its index stays -1. Once the input is sent,
        // for example, output sits in slot 0 and errors in slot 1.
        int iIn = -1, iOut = -1, iErr = -1;
        if (in.fd[1] >= 0) fds[iIn = n++] = {in.fd[1], POLLOUT, 0};
        if (out.fd[0] >= 0) fds[iOut = n++] = {out.fd[0], POLLIN, 0};
        if (err.fd[0] >= 0) fds[iErr = n++] = {err.fd[0], POLLIN, 0};
        if (poll(fds, n, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
        if (iIn >= 0 && fds[iIn].revents) {
            const ssize_t w = write(in.fd[1], input.data() + written, input.size() - written);
            if (w > 0) written += static_cast<std::size_t>(w);
            if (w < 0 && errno != EAGAIN && errno != EINTR) in.Close(1);  // the child stopped reading
            if (written == input.size()) in.Close(1);
        }
        for (auto [index, pipe, text] : {std::tuple{iOut, &out, &result.out}, std::tuple{iErr, &err, &result.err}}) {
            if (index < 0 || !fds[index].revents) continue;
            char buffer[4096];
            const ssize_t r = read(pipe->fd[0], buffer, sizeof buffer);
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) {
                pipe->Close(0);
                continue;
            }
            // Past the bound the bytes are still read but dropped, so a child that prints too much
            // does not block on a full pipe.
            if (text->size() < kMaxOutput) text->append(buffer, static_cast<std::size_t>(r));
        }
    }
    if (result.timedOut) kill(pid, SIGKILL);
    while (waitpid(pid, &result.status, 0) < 0 && errno == EINTR) {
    }
    return result;
}

namespace {

// A whole number that fits an int. The verifier's answer is not trusted: a
// number out of range is a fault of the answer, not one of this program.
int SmallWholeNumber(const nlohmann::json& j, const char* name) {
    const nlohmann::json& v = j.at(name);
    // is_number_integer is also true for unsigned values, so they are tested first:
    // 18446744073709551615 read as a signed 64-bit number would pass as -1.
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (u <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return static_cast<int>(u);
    } else if (v.is_number_integer()) {
        const auto i = v.get<std::int64_t>();
        if (i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max()) return static_cast<int>(i);
    }
    throw std::out_of_range(std::string("'") + name + "' is not a whole number in range: " + v.dump());
}

}  // namespace

Verdict Verifier::Parse(const std::string& text) {
    const std::size_t end = text.find('\n');
    const std::string line = text.substr(0, end);
    // With exceptions off, bad JSON and empty output give a discarded value, which is not an
    // object and so becomes Failed.
    nlohmann::json json = nlohmann::json::parse(line, nullptr, false);
    if (!json.is_object()) return Failed("the verifier's answer is not a JSON object: " + line.substr(0, 200));
    Verdict v;
    try {
        if (json.contains("error") || (json.contains("ok") && json["ok"] == false)) {
            v.reason = json.value("error", std::string("malformed"));
            v.detail = json.value("detail", std::string());
            // "internal": the verifier could not play the run; the run is not to blame.
            v.outcome = v.reason == "internal" ? Verdict::Outcome::Failed : Verdict::Outcome::Refused;
            return v;
        }
        v.outcome = Verdict::Outcome::Played;
        v.version = SmallWholeNumber(json, "version");
        v.mode = json.at("mode").get<std::string>();
        v.board = SmallWholeNumber(json, "board");
        const double score = json.at("score").get<double>();
        // Doubles hold each whole number in this range exactly, so the cast below loses nothing.
        // 12345.5 fails the floor test.
        if (!(score >= 0 && score <= 9007199254740991.0) || score != std::floor(score))
            return Failed("the verifier reported the score " + json.at("score").dump());
        v.score = static_cast<std::int64_t>(score);
        v.result = json.at("result").get<bool>();
        v.seconds = json.value("seconds", 0.0);
    } catch (const nlohmann::json::exception& e) {
        return Failed(std::string("the verifier's answer lacks a field: ") + e.what());
    } catch (const std::out_of_range& e) {
        return Failed(std::string("the verifier's answer is out of range: ") + e.what());
    }
    return v;
}

Verdict Verifier::Verify(const std::string& run) const {
    ChildResult child = RunChild({}, run);
    if (!child.spawned) return Failed("cannot start the verifier " + _path + ": " + std::strerror(errno));
    // A death by another signal is not counted as too long; it goes on to Parse like an ordinary
    // exit.
    const bool cpuKilled = WIFSIGNALED(child.status) && (WTERMSIG(child.status) == SIGXCPU || WTERMSIG(child.status) == SIGKILL);
    if (child.timedOut || cpuKilled) {
        Verdict v;
        v.outcome = Verdict::Outcome::Refused;
        v.reason = "too long";
        v.detail = child.timedOut ? "the playback took longer than allowed" : "the playback used more CPU time than allowed";
        return v;
    }
    Verdict v = Parse(child.out);
    if (v.outcome == Verdict::Outcome::Failed) {
        // Keeps the last 300 bytes, where the final error message is likeliest: of 1000 bytes,
        // those from 700 on. An exit status of -1 means the child did not exit by itself.
        std::string err = child.err.substr(child.err.size() > 300 ? child.err.size() - 300 : 0);
        v.detail += "; exit status " + std::to_string(WIFEXITED(child.status) ? WEXITSTATUS(child.status) : -1) +
                    (err.empty() ? "" : "; " + err);
    }
    return v;
}

std::vector<int> Verifier::Versions() const {
    ChildResult child = RunChild({"--versions"}, "");
    std::vector<int> versions;
    if (!child.spawned || child.timedOut) return versions;
    nlohmann::json json = nlohmann::json::parse(child.out.substr(0, child.out.find('\n')), nullptr, false);
    if (json.is_object() && json.contains("versions") && json["versions"].is_array())
        for (const auto& v : json["versions"])
            if (v.is_number_integer()) versions.push_back(v.get<int>());
    return versions;
}

}  // namespace Vornik::Board
