// A verifier for the server's tests that keeps the verifier's contract (a
// run on standard input, one JSON verdict line on standard output) by playing
// the run on the real game program, headless. Its runs are a header line
// {"version": 1, "seed": N} followed by the game's replay lines.
#include <nlohmann/json.hpp>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

using Json = nlohmann::json;

namespace {

// Prints a refusal as the verdict line. It returns 0 so that main can return the call directly: a
// refused run also ends with exit status 0, and the caller tells it from an accepted one by the
// "ok" field.
int Refuse(const std::string& reason, const std::string& detail) {
    std::cout << Json{{"ok", false}, {"error", reason}, {"detail", detail}}.dump() << std::endl;
    return 0;
}

// Gives the board number for a game mode. Any other name, such as an empty one, gives -1, the
// value the verdict starts with.
int BoardOf(const std::string& mode) {
    if (mode == "TimeAttack") return 0;
    if (mode == "Survival") return 1;
    if (mode == "Choiwari") return 2;
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--versions") {
        std::cout << R"({"versions": [1]})" << std::endl;
        return 0;
    }
    std::stringstream input;
    input << std::cin.rdbuf();
    std::string header;
    // Taking the header off the stream leaves its read position at the first replay line, so the
    // later copy through rdbuf() writes the replay without the header.
    std::getline(input, header);
    // With exceptions off, text that does not parse becomes a discarded value. That is not an
    // object, so the next check refuses it.
    Json head = Json::parse(header, nullptr, false);
    // The order of these tests matters: is_object() and contains() come before the indexing, which
    // would otherwise add a null member or throw. A seed of -1 or 1.5 is refused, being no
    // unsigned number.
    if (!head.is_object() || !head.contains("version") || !head["version"].is_number_integer() || !head.contains("seed") ||
        !head["seed"].is_number_unsigned())
        return Refuse("malformed", "the first line is not a run header");
    if (head["version"] != 1) return Refuse("wrong version", "this verifier plays version 1");
    // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array.
    char pattern[] = "/tmp/vornik-verify-XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (!dir) return Refuse("internal", "cannot make a working folder");
    const std::string folder = dir;
    {
        // The inner block closes the stream, and so flushes the replay to disk, before the game is
        // started on it.
        std::ofstream replay(folder + "/replay.jsonl");
        replay << input.rdbuf();
    }
    const std::string command = "ASAN_OPTIONS=detect_leaks=0 " + std::string(VORNIK_BIN) + " --headless --seed " +
                                std::to_string(head["seed"].get<unsigned>()) + " --replay " + folder +
                                "/replay.jsonl --trace " + folder + "/trace.jsonl --save-dir " + folder +
                                "/save --frames 400000 > " + folder + "/out.txt 2>&1";
    const int rc = std::system(command.c_str());
    Json verdict = {{"ok", true}, {"version", 1}, {"mode", ""}, {"board", -1}, {"score", 0}, {"result", false}, {"seconds", 0.0}};
    bool played = WIFEXITED(rc) && WEXITSTATUS(rc) == 0;
    std::ifstream trace(folder + "/trace.jsonl");
    for (std::string line; std::getline(trace, line);) {
        Json event = Json::parse(line, nullptr, false);
        if (!event.is_object()) continue;
        // Overwritten by each event, so it ends as the "t" of the last one in the trace, not of
        // the result event.
        verdict["seconds"] = event.value("t", 0.0);
        // The first result wins; a later one leaves the mode, board and score as they are.
        if (event.value("event", "") == "result" && !verdict["result"]) {
            verdict["mode"] = event["gameMode"];
            verdict["board"] = BoardOf(event["gameMode"]);
            verdict["score"] = event["score"];
            verdict["result"] = true;
        }
    }
    std::string output;
    // The game's output lies in the working folder, so it is read before the folder is removed.
    if (!played) {
        std::ifstream out(folder + "/out.txt");
        output.assign(std::istreambuf_iterator<char>(out), {});
    }
    std::filesystem::remove_all(folder);
    if (!played) return Refuse("malformed", output.substr(0, 300));
    if (!verdict["result"]) return Refuse("no result", "the replayed game does not reach a result");
    std::cout << verdict.dump() << std::endl;
    return 0;
}
