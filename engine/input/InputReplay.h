#pragma once
#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

namespace Engine {

// Recorded or scripted input: one JSON object a line, each with "at" (unscaled
// seconds since start-up) and one command:
//   {"at": 1.5, "press": "down"}            primary pointer at the screen centre
//   {"at": 1.9, "press": "up"}
//   {"at": 2.0, "key": "LeftShift", "held": true}
//   {"at": 3.0, "focus": false}            the window loses the focus (true: it comes back)
//   {"at": 4.0, "text": "たろう"}            text typed or committed by an input method
//   {"at": 4.0, "composition": "たろ"}       an input method's composition ("" ends it)
//   {"at": 9.0, "quit": true}
// Commands with other members go to an extension (the game adds its own).
// A line holds one command: a declared command with a member it does not
// take, a second command, or "quit" other than true is an error naming the
// line, found when the line is read.
// A command is delivered in the first frame whose unscaled time has reached
// its "at", before that frame's input is applied, so it is seen in that frame.
class InputReplay {
public:
    struct Command {
        double at = 0.0;
        int line = 0;
        nlohmann::json body;
    };
    // Handles a command the replay does not know; returns false to reject it.
    using Extension = std::function<bool(const Command&)>;

    // A replay file larger than this is refused.
    static constexpr std::size_t kMaxFileBytes = std::size_t{256} << 20;

    // Throws std::invalid_argument("<source> line N: ...") for a malformed line.
    static InputReplay Parse(const std::string& text, const std::string& sourceName = "replay");
    // Reads a file or a pipe; a directory, a device or a file above
    // kMaxFileBytes is std::invalid_argument.
    static InputReplay Load(const std::string& path);

    // Makes `name` a command whose lines are checked when read: besides "at"
    // and `name` they may only hold `members`. press, key (with held) and
    // quit are declared; commands nobody declared go to the extension whole.
    // What the command's own member holds.
    enum class Value { Any, String };
    static void DeclareCommand(const std::string& name, std::vector<std::string> members = {}, Value value = Value::Any);
    // The check of one line (also used by the lockstep reader).
    static void CheckCommand(const nlohmann::json& line, const std::string& source, int lineNumber);

    void SetExtension(Extension extension) { _extension = std::move(extension); }
    // Delivers every command due at `now`; throws std::invalid_argument for a
    // command nobody handles.
    void Feed(double now);
    bool finished() const { return _next >= _commands.size(); }
    const std::vector<Command>& commands() const { return _commands; }

    // Delivers one command immediately, whatever its time.
    void Deliver(const Command& command);

private:
    std::vector<Command> _commands;
    std::size_t _next = 0;
    std::string _source;
    Extension _extension;
};

}  // namespace Engine
