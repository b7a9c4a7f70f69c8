/*
 * Turns a recorded run into compact bytes and back. Encode writes header, frames and end into a
 * plain body, which Compress deflates behind a ten-byte prefix; Decode checks the prefix, inflates
 * the body and parses it in the same order. Writing goes through the Put helpers and reading
 * through Reader, each Put with a Reader method that undoes it, so a change to one side needs the
 * same change to the other. The writers check nothing, while the reading side throws Error as soon
 * as a value breaks the format or a limit.
 */
#include "engine/input/RunRecording.h"

#include <zlib.h>

#include "engine/core/BitCast.h"
#include <cmath>
#include <cstring>

#include "engine/input/KeyCode.h"

namespace Engine {

namespace {

// The prefix before the compressed body: magic, run version, body length.
constexpr std::size_t kPrefixBytes = 4 + 2 + 4;
// A frame's head byte: bit 0 a new time step follows, bits 1-6 the event count
// (63: a varint count follows). The body ends with kEndMarker and the frame count.
constexpr std::uint8_t kNewDt = 0x01;
// The largest value six bits hold. Counts 0 to 62 stand in the head byte itself; from 63 on they
// need the varint.
constexpr std::uint8_t kCountEscape = 63;
// Bit 7, which no frame head sets: the largest head is 63 << 1 | 1 = 0x7F. One byte therefore
// tells a frame from the end.
constexpr std::uint8_t kEndMarker = 0x80;
// Decode refuses a run whose texts are longer than these two limits.
constexpr std::size_t kMaxVersionBytes = 64;
constexpr std::size_t kMaxLanguageBytes = 16;
constexpr int kMinScreen = 16, kMaxScreen = 16384;
// Positions far off any screen are no input a platform gives.
constexpr float kMaxCoordinate = 1.0e6f;

void PutU8(std::vector<std::uint8_t>& out, std::uint8_t v) { out.push_back(v); }
// Lowest byte first by shifting, so the bytes are the same whatever the machine's own order.
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void PutF32(std::vector<std::uint8_t>& out, float v) { PutU32(out, BitCast<std::uint32_t>(v)); }
void PutVar(std::vector<std::uint8_t>& out, std::uint64_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<std::uint8_t>(v | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(v));
}
// The score may be negative, and a plain varint would spend ten bytes on any negative number. Here
// 0, -1, 1, -2 become 0, 1, 2, 3.
void PutSigned(std::vector<std::uint8_t>& out, std::int64_t v) {
    // Zigzag: small magnitudes of either sign stay short.
    PutVar(out, (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63));
}
void PutString(std::vector<std::uint8_t>& out, const std::string& s) {
    PutVar(out, s.size());
    out.insert(out.end(), s.begin(), s.end());
}

// Marked noreturn so that functions such as Reader::Var may end in this call without returning a
// value.
[[noreturn]] void Malformed(const std::string& why) { throw RunRecording::Error(RunRecording::Problem::Malformed, why); }

// Reads the body with every length checked against what is left.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : _bytes(bytes) {}
    bool atEnd() const { return _at == _bytes.size(); }
    std::size_t offset() const { return _at; }
    // Every other read ends up here or, for texts, makes its own check, so _at never passes the
    // end of the bytes. The argument names the part being read and appears in the error text.
    std::uint8_t U8(const char* what) {
        if (_at >= _bytes.size()) Malformed(std::string("the run ends inside ") + what);
        return _bytes[_at++];
    }
    std::uint32_t U32(const char* what) {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(U8(what)) << (8 * i);
        return v;
    }
    // Infinity and NaN are stopped here because NaN would slip through later range checks: a test
    // such as fabs(v) > limit is false for it.
    float F32(const char* what) {
        const float v = BitCast<float>(U32(what));
        if (!std::isfinite(v)) Malformed(std::string("not a finite number in ") + what);
        return v;
    }
    // Takes at most ten bytes, at shifts 0, 7 and so on to 63. If the tenth still says that more
    // follow, the number cannot fit 64 bits and is refused instead of being read on without end.
    std::uint64_t Var(const char* what) {
        std::uint64_t v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            const std::uint8_t b = U8(what);
            v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
            if (!(b & 0x80)) return v;
        }
        Malformed(std::string("an overlong number in ") + what);
    }
    // Undoes PutSigned: the lowest bit is the sign and the rest the magnitude. For 5 that is 2 ^
    // -1 = -3.
    std::int64_t Signed(const char* what) {
        const std::uint64_t v = Var(what);
        return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1);
    }
    std::string String(const char* what, std::size_t maxBytes) {
        const std::uint64_t n = Var(what);
        // The length is compared with what is left, not added to _at, so a huge one cannot wrap
        // around and pass.
        if (n > maxBytes || n > _bytes.size() - _at) Malformed(std::string("too long a text in ") + what);
        std::string s(reinterpret_cast<const char*>(_bytes.data() + _at), static_cast<std::size_t>(n));
        _at += static_cast<std::size_t>(n);
        for (unsigned char c : s)
            if (c < 0x20 || c >= 0x7F) Malformed(std::string("an unprintable character in ") + what);
        return s;
    }

private:
    std::span<const std::uint8_t> _bytes;
    std::size_t _at = 0;
};

float Coordinate(Reader& in, const char* what) {
    const float v = in.F32(what);
    if (std::fabs(v) > kMaxCoordinate) Malformed(std::string("a position off any screen in ") + what);
    return v;
}

// The range is checked on the full 64 bits, before narrowing: 4294967396 cast straight to int
// would turn into a believable 100.
int ScreenSide(Reader& in, const char* what) {
    const std::uint64_t v = in.Var(what);
    if (v < static_cast<std::uint64_t>(kMinScreen) || v > static_cast<std::uint64_t>(kMaxScreen))
        Malformed(std::string("an impossible screen size in ") + what);
    return static_cast<int>(v);
}

void ReadRect(Reader& in, float (&rect)[4], const char* what) {
    for (float& v : rect) v = Coordinate(in, what);
    if (rect[2] < 0.0f || rect[3] < 0.0f) Malformed(std::string("a negative size in ") + what);
}

// For a screen change, id is the flag that says whether a rect follows, and x and y hold the size.
// RecordFrame writes these same bytes without calling this, so both must change together.
void WriteEvent(std::vector<std::uint8_t>& out, const RunRecording::Event& e) {
    using Kind = RunRecording::EventKind;
    PutU8(out, static_cast<std::uint8_t>(e.kind));
    switch (e.kind) {
        case Kind::PointerDown:
        case Kind::PointerUp:
        case Kind::PointerMove:
            PutU8(out, e.id);
            PutF32(out, e.x);
            PutF32(out, e.y);
            return;
        case Kind::KeyDown:
        case Kind::KeyUp:
            PutU8(out, e.id);
            return;
        case Kind::Screen:
            PutVar(out, static_cast<std::uint64_t>(e.x));
            PutVar(out, static_cast<std::uint64_t>(e.y));
            PutU8(out, e.id);
            if (e.id)
                for (float v : e.rect) PutF32(out, v);
            return;
    }
}

// The kind byte becomes an EventKind only after it has matched a known case, so no event ever
// carries a kind outside the enum. The sizes kept in x and y are exact, as a float holds every
// whole number up to 16384.
RunRecording::Event ReadEvent(Reader& in) {
    using Kind = RunRecording::EventKind;
    RunRecording::Event e;
    const std::uint8_t kind = in.U8("an event");
    switch (kind) {
        case static_cast<std::uint8_t>(Kind::PointerDown):
        case static_cast<std::uint8_t>(Kind::PointerUp):
        case static_cast<std::uint8_t>(Kind::PointerMove):
            e.kind = static_cast<Kind>(kind);
            e.id = in.U8("a pointer event");
            e.x = Coordinate(in, "a pointer event");
            e.y = Coordinate(in, "a pointer event");
            return e;
        case static_cast<std::uint8_t>(Kind::KeyDown):
        case static_cast<std::uint8_t>(Kind::KeyUp):
            e.kind = static_cast<Kind>(kind);
            e.id = in.U8("a key event");
            if (e.id == 0 || e.id >= static_cast<std::uint8_t>(KeyCode::Count)) Malformed("an unknown key");
            return e;
        case static_cast<std::uint8_t>(Kind::Screen):
            e.kind = Kind::Screen;
            e.x = static_cast<float>(ScreenSide(in, "a screen change"));
            e.y = static_cast<float>(ScreenSide(in, "a screen change"));
            e.id = in.U8("a screen change");
            if (e.id > 1) Malformed("a screen change with a bad flag");
            if (e.id) ReadRect(in, e.rect, "a screen change");
            return e;
        default:
            Malformed("an unknown event kind " + std::to_string(kind));
    }
}

// Inflates at most `maxRaw` bytes: a small run that claims or expands to more is refused.
std::vector<std::uint8_t> Inflate(std::span<const std::uint8_t> in, std::size_t rawLength) {
    // The buffer has exactly the stated length, which Decode has already held against its limit,
    // so the data cannot make it grow. It is allocated before zlib starts, so a failed allocation
    // leaves no stream open.
    std::vector<std::uint8_t> out(rawLength);
    z_stream z{};
    // A plain runtime_error and not Error: this says nothing about the run itself.
    if (inflateInit(&z) != Z_OK) throw std::runtime_error("zlib could not start");
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    // One call has to finish the stream, since all input and all the room are there from the
    // start. Anything but Z_STREAM_END means that the data is damaged, cut short or larger than
    // stated.
    const int rc = inflate(&z, Z_FINISH);
    const std::size_t produced = out.size() - z.avail_out;
    const bool allInput = z.avail_in == 0;
    // Released before any of the checks below can throw.
    inflateEnd(&z);
    if (rc != Z_STREAM_END) {
        // Output full but stream not ended: the data holds more than the prefix said. With room
        // left over, the input itself ran out or is broken.
        if (rc == Z_BUF_ERROR && z.avail_out == 0) Malformed("the body is longer than its stated length");
        Malformed("the compressed body is damaged or cut short");
    }
    if (produced != rawLength) Malformed("the body is shorter than its stated length");
    if (!allInput) Malformed("bytes after the compressed body");
    return out;
}

}  // namespace

const char* RunRecording::ProblemName(Problem problem) {
    switch (problem) {
        case Problem::Malformed: return "malformed";
        case Problem::TooLong: return "too long";
        case Problem::WrongVersion: return "wrong version";
    }
    // Reached only by a value that is none of the enumerators.
    return "malformed";
}

// Adds up in double: over hundreds of thousands of small steps a float total would drift visibly.
double RunRecording::Duration() const {
    double total = 0.0;
    for (const Frame& f : frames) total += f.dt;
    return total;
}

// The order here is the format: Decode reads the fields back in exactly this sequence, with
// nothing in the bytes to name them. The optional safe area follows its flag, and the keys follow
// their count.
void RunRecording::EncodeHeader(const RunRecording& run, std::vector<std::uint8_t>& out) {
    PutString(out, run.gameVersion);
    PutU32(out, run.seed);
    PutU8(out, run.mode);
    PutU8(out, run.level);
    PutU8(out, run.startStage);
    PutString(out, run.language);
    PutVar(out, static_cast<std::uint64_t>(run.screenWidth));
    PutVar(out, static_cast<std::uint64_t>(run.screenHeight));
    PutU8(out, run.hasSafeArea ? 1 : 0);
    if (run.hasSafeArea)
        for (float v : run.safeArea) PutF32(out, v);
    PutVar(out, run.heldKeys.size());
    for (std::uint8_t k : run.heldKeys) PutU8(out, k);
    PutU8(out, run.pointerHeld ? 1 : 0);
    PutF32(out, run.pointerX);
    PutF32(out, run.pointerY);
}

// The frame count repeats what the frames already show, so Decode can notice frames that were lost
// or added. Without a result no score is written, and the reader must not look for one.
void RunRecording::EncodeEnd(std::size_t frameCount, bool hasResult, std::int64_t score, std::vector<std::uint8_t>& out) {
    PutU8(out, kEndMarker);
    PutVar(out, frameCount);
    PutU8(out, hasResult ? 1 : 0);
    if (hasResult) PutSigned(out, score);
}

std::optional<std::uint16_t> RunRecording::VersionOf(std::span<const std::uint8_t> bytes) {
    // Asks for the whole prefix, not just the six bytes used here, so Decode may read the length
    // at bytes 6 to 9 after this succeeds.
    if (bytes.size() < kPrefixBytes || std::memcmp(bytes.data(), kMagic, 4) != 0) return std::nullopt;
    return static_cast<std::uint16_t>(bytes[4] | (bytes[5] << 8));
}

// Bytes 0 to 3 are the magic, 4 and 5 the version, 6 to 9 the body's length, and the zlib stream
// starts at 10. The length has 32 bits, so a body must stay under 4 GiB.
std::vector<std::uint8_t> RunRecording::Compress(std::span<const std::uint8_t> body) {
    uLongf size = compressBound(static_cast<uLong>(body.size()));
    std::vector<std::uint8_t> out(kPrefixBytes + size);
    std::memcpy(out.data(), kMagic, 4);
    out[4] = static_cast<std::uint8_t>(kVersion & 0xFF);
    out[5] = static_cast<std::uint8_t>(kVersion >> 8);
    const auto length = static_cast<std::uint32_t>(body.size());
    for (int i = 0; i < 4; ++i) out[6 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(length >> (8 * i));
    // On entry size is the room there is, on return the bytes used, hence the resize below.
    // compressBound gave enough room for the worst case, data that does not shrink.
    if (compress2(out.data() + kPrefixBytes, &size, body.data(), static_cast<uLong>(body.size()), Z_BEST_COMPRESSION) !=
        Z_OK)
        throw std::runtime_error("zlib could not compress the run");
    out.resize(kPrefixBytes + size);
    return out;
}

std::vector<std::uint8_t> RunRecording::Encode() const {
    std::vector<std::uint8_t> body;
    EncodeHeader(*this, body);
    // Starts at a step no frame has, so the first frame always writes its own.
    float lastDt = -1.0f;
    for (const Frame& f : frames) {
        const bool newDt = BitCast<std::uint32_t>(f.dt) != BitCast<std::uint32_t>(lastDt);
        // A frame with 62 events puts 62 in the head; one with 63 puts 63 there and then the
        // varint 63, since that value is taken as the escape.
        const std::uint8_t count = f.eventCount >= kCountEscape ? kCountEscape : static_cast<std::uint8_t>(f.eventCount);
        PutU8(body, static_cast<std::uint8_t>((newDt ? kNewDt : 0) | (count << 1)));
        if (count == kCountEscape) PutVar(body, f.eventCount);
        if (newDt) PutF32(body, f.dt);
        lastDt = f.dt;
        for (const Event& e : EventsOf(f)) WriteEvent(body, e);
    }
    EncodeEnd(frames.size(), hasResult, score, body);
    return Compress(body);
}

// Runs the cheap checks first: size, magic, version and stated length are settled before anything
// is inflated. A run of another version is turned away before its body is read, as its layout may
// differ.
RunRecording RunRecording::Decode(std::span<const std::uint8_t> bytes, const Limits& limits) {
    if (bytes.size() > limits.maxCompressedBytes)
        throw Error(Problem::TooLong, "the run has " + std::to_string(bytes.size()) + " bytes, more than the " +
                                          std::to_string(limits.maxCompressedBytes) + " allowed");
    const std::optional<std::uint16_t> version = VersionOf(bytes);
    if (!version) Malformed("not a recorded run");
    if (*version != kVersion)
        throw Error(Problem::WrongVersion, "a run of version " + std::to_string(*version) + ", this build plays version " +
                                               std::to_string(kVersion));
    std::uint32_t rawLength = 0;
    for (int i = 0; i < 4; ++i) rawLength |= static_cast<std::uint32_t>(bytes[6 + static_cast<std::size_t>(i)]) << (8 * i);
    if (rawLength > limits.maxRawBytes)
        throw Error(Problem::TooLong, "the run inflates to " + std::to_string(rawLength) + " bytes, more than the " +
                                          std::to_string(limits.maxRawBytes) + " allowed");
    const std::vector<std::uint8_t> body = Inflate(bytes.subspan(kPrefixBytes), rawLength);

    Reader in(body);
    RunRecording run;
    run.gameVersion = in.String("the game version", kMaxVersionBytes);
    run.seed = in.U32("the seed");
    run.mode = in.U8("the mode");
    run.level = in.U8("the level");
    run.startStage = in.U8("the start stage");
    run.language = in.String("the language", kMaxLanguageBytes);
    run.screenWidth = ScreenSide(in, "the screen size");
    run.screenHeight = ScreenSide(in, "the screen size");
    const std::uint8_t safe = in.U8("the safe area");
    if (safe > 1) Malformed("a bad safe-area flag");
    run.hasSafeArea = safe == 1;
    if (run.hasSafeArea) ReadRect(in, run.safeArea, "the safe area");
    const std::uint64_t held = in.Var("the held keys");
    // Key 0 is never a held key, so there are at most Count - 1 of them.
    if (held >= static_cast<std::uint64_t>(KeyCode::Count)) Malformed("more held keys than there are keys");
    for (std::uint64_t i = 0; i < held; ++i) {
        const std::uint8_t k = in.U8("the held keys");
        if (k == 0 || k >= static_cast<std::uint8_t>(KeyCode::Count)) Malformed("an unknown held key");
        run.heldKeys.push_back(k);
    }
    const std::uint8_t pointer = in.U8("the held pointer");
    if (pointer > 1) Malformed("a bad pointer flag");
    run.pointerHeld = pointer == 1;
    run.pointerX = Coordinate(in, "the held pointer");
    run.pointerY = Coordinate(in, "the held pointer");

    // The step carries over from frame to frame, so these two live outside the loop.
    float dt = 0.0f;
    bool haveDt = false;
    for (;;) {
        const std::uint8_t head = in.U8("a frame");
        // The marker must match exactly. Another byte with bit 7 set, such as 0x85, is neither an
        // end nor a frame and is refused below.
        if (head == kEndMarker) break;
        if (head & kEndMarker) Malformed("a bad frame head");
        if (run.frames.size() >= limits.maxFrames)
            throw Error(Problem::TooLong, "more than " + std::to_string(limits.maxFrames) + " frames");
        // A head of 0x05 gives a count of 2 and a new step; 0x04 gives the same count with the
        // previous step.
        std::uint64_t count = (head >> 1) & 0x3F;
        if (count == kCountEscape) count = in.Var("a frame's event count");
        // Checked before the events are read, so a false count is refused without filling the
        // list.
        if (count > limits.maxEventsPerFrame)
            Malformed("frame " + std::to_string(run.frames.size()) + " has " + std::to_string(count) +
                      " events, more than a platform delivers in one");
        if (head & kNewDt) {
            dt = in.F32("a time step");
            if (!(dt >= limits.minFrameSeconds && dt <= limits.maxFrameSeconds))
                Malformed("frame " + std::to_string(run.frames.size()) + " lasts " + std::to_string(dt) +
                          " s, outside the " + std::to_string(limits.minFrameSeconds) + " to " +
                          std::to_string(limits.maxFrameSeconds) + " s a platform gives");
            haveDt = true;
        }
        if (!haveDt) Malformed("the first frame has no time step");
        Frame f;
        f.dt = dt;
        // All events share one list, and a frame holds only its start and count there. It must
        // therefore be taken before this frame's events are added; EventsOf relies on it.
        f.firstEvent = static_cast<std::uint32_t>(run.events.size());
        f.eventCount = static_cast<std::uint32_t>(count);
        for (std::uint64_t i = 0; i < count; ++i) run.events.push_back(ReadEvent(in));
        run.frames.push_back(f);
    }
    if (in.Var("the frame count") != run.frames.size()) Malformed("the frame count does not match the frames");
    const std::uint8_t result = in.U8("the result");
    if (result > 1) Malformed("a bad result flag");
    run.hasResult = result == 1;
    if (run.hasResult) run.score = in.Signed("the score");
    // Leftover bytes are an error, so nothing can be attached to a run unnoticed.
    if (!in.atEnd()) Malformed("bytes after the end of the run");
    return run;
}

}  // namespace Engine
