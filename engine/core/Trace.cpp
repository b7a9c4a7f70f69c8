/*
 * Turns events into JSON lines and sends each to one output, either a file or a callback, held in
 * a function-local static. Opening either closes the previous one first, and Emit does nothing
 * until one is open. The first write, flush or close error is kept as text and stops further file
 * writes until OpenFile or ClearFailure resets it.
 */
#include "engine/core/Trace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "engine/core/Time.h"

namespace Engine {

namespace {

struct TraceOutput {
    std::FILE* file = nullptr;
    bool ownsFile = false;
    Trace::Sink sink;
    std::string failure;

    // The errno of a failed close or flush, 0 when it went well.
    int CloseFile() {
        int error = 0;
        if (file && ownsFile) {
            // EIO stands in for an unset errno, because 0 would read as success.
            if (std::fclose(file) != 0) error = errno ? errno : EIO;
        } else if (file && std::fflush(file) != 0) {
            error = errno ? errno : EIO;
        }
        file = nullptr;
        ownsFile = false;
        return error;
    }
};

TraceOutput& Output() {
    static TraceOutput output;
    return output;
}

}  // namespace

void Trace::OpenFile(const std::string& path) {
    // Closing may record a failure of the old file, so the flag and text are cleared after it.
    Close();
    TraceOutput& out = Output();
    _failed = false;
    out.failure.clear();
    if (path == "-") {
        // ownsFile stays false, so closing only flushes standard output.
        out.file = stdout;
    } else {
        out.file = std::fopen(path.c_str(), "w");
        if (!out.file) throw std::runtime_error("cannot write trace file " + path);
        out.ownsFile = true;
    }
    _enabled = true;
}

void Trace::SetSink(Sink sink) {
    Close();
    Output().sink = std::move(sink);
    _enabled = static_cast<bool>(Output().sink);
}

void Trace::Close() {
    TraceOutput& out = Output();
    if (int error = out.CloseFile()) Fail(error);
    out.sink = nullptr;
    _enabled = false;
}

void Trace::Fail(int error) {
    // Keeps the first error; later ones don't replace its text.
    if (_failed) return;
    _failed = true;
    Output().failure = std::strerror(error);
}

const std::string& Trace::failure() { return Output().failure; }

void Trace::ClearFailure() {
    _failed = false;
    Output().failure.clear();
}

void Trace::Emit(std::string_view event, const nlohmann::json& members) {
    if (!_enabled) return;
    // Keys in a fixed order (t, frame, event, then the members as given) so
    // that two runs of one replay write identical files.
    nlohmann::ordered_json line;
    line["t"] = Time::realtimeSinceStartup();
    line["frame"] = Time::frameCount();
    line["event"] = event;
    if (members.is_object()) {
        // A member named t, frame or event overwrites the value but keeps its place in the line.
        for (auto it = members.begin(); it != members.end(); ++it) line[it.key()] = it.value();
    }
    TraceOutput& out = Output();
    if (out.sink) {
        out.sink(nlohmann::json(line));
        return;
    }
    if (out.file && !_failed) {
        // Invalid UTF-8 is replaced, where the default handler would throw.
        std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        text += '\n';
        if (std::fwrite(text.data(), 1, text.size(), out.file) != text.size()) Fail(errno ? errno : EIO);
    }
}

void Trace::Flush() {
    if (Output().file && std::fflush(Output().file) != 0) Fail(errno ? errno : EIO);
}

}  // namespace Engine
