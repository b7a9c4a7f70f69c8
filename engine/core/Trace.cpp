/*
 * Writes trace events as one JSON object per line to a file or stdout, or hands them to a sink.
 * One output is active at a time, since opening either closes the other first. Emit does nothing
 * while tracing is disabled.
 */
#include "engine/core/Trace.h"

#include <cstdio>
#include <memory>
#include <stdexcept>

#include "engine/core/Time.h"

namespace Engine {

namespace {

struct TraceOutput {
    std::FILE* file = nullptr;
    bool ownsFile = false;
    Trace::Sink sink;

    void CloseFile() {
        // stdout is not owned here, so it is flushed and left open.
        if (file && ownsFile) std::fclose(file);
        else if (file) std::fflush(file);
        file = nullptr;
        ownsFile = false;
    }
};

TraceOutput& Output() {
    static TraceOutput output;
    return output;
}

}  // namespace

void Trace::OpenFile(const std::string& path) {
    Close();
    TraceOutput& out = Output();
    if (path == "-") {
        out.file = stdout;
    } else {
        out.file = std::fopen(path.c_str(), "w");
        if (!out.file) throw std::runtime_error("cannot write trace file " + path);
        out.ownsFile = true;
    }
    // Reached only once the output is ready; a failed open throws with tracing still off.
    _enabled = true;
}

void Trace::SetSink(Sink sink) {
    Close();
    Output().sink = std::move(sink);
    // An empty sink simply leaves tracing off.
    _enabled = static_cast<bool>(Output().sink);
}

void Trace::Close() {
    TraceOutput& out = Output();
    out.CloseFile();
    out.sink = nullptr;
    _enabled = false;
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
        // A member named like a fixed key replaces its value but keeps its place; members that are
        // not an object are ignored.
        for (auto it = members.begin(); it != members.end(); ++it) line[it.key()] = it.value();
    }
    TraceOutput& out = Output();
    if (out.sink) {
        // Converting to plain json sorts the keys, so sinks do not see the fixed order.
        out.sink(nlohmann::json(line));
        return;
    }
    if (out.file) {
        // Invalid UTF-8 is replaced, where the default handler would throw.
        std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        text += '\n';
        std::fwrite(text.data(), 1, text.size(), out.file);
    }
}

void Trace::Flush() {
    if (Output().file) std::fflush(Output().file);
}

}  // namespace Engine
