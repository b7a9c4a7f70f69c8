/*
 * Converts bytes to base64 text and back, and to zlib streams and back. The decoding functions
 * answer refused input with nullopt, which differs from an empty string, a valid result; Compress
 * throws instead. Both base64 directions work from one alphabet, the decoder through a reverse
 * table built from it on first use. No call leaves state behind for another, so they may come in
 * any order.
 */
#include "board/RunCodec.h"

#include <zlib.h>

#include <array>
#include <stdexcept>

namespace Vornik::Board {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::array<int, 256> DecodeTable() {
    std::array<int, 256> table{};
    table.fill(-1);
    // Bytes outside the alphabet keep -1, '=' among them, so padding in a wrong place fails the
    // same check as a foreign byte.
    for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = i;
    return table;
}

}  // namespace

std::optional<std::string> RunCodec::DecodeBase64(const std::string& text) {
    static const std::array<int, 256> table = DecodeTable();
    if (text.size() % 4 != 0) return std::nullopt;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        int v[4];
        int pad = 0;
        for (int j = 0; j < 4; ++j) {
            const unsigned char c = static_cast<unsigned char>(text[i + j]);
            // Padding counts only as the third or fourth character of the last group. In "QQ=A"
            // the 'A' is refused because pad is already 1.
            if (c == '=' && i + 4 == text.size() && j >= 2) {
                v[j] = 0;
                ++pad;
                continue;
            }
            if (pad > 0 || table[c] < 0) return std::nullopt;
            v[j] = table[c];
        }
        // "TWE=" gives 19, 22, 4, 0, so 0x4D6100: the low byte is zero and "Ma" comes out. "TWF="
        // gives 0x4D6140 and is refused.
        const unsigned triple = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
        // The bits beside the padding must be zero (RFC 4648, 3.5), so that
        // each run has one text and nothing can ride along unseen.
        if ((pad == 1 && (triple & 0xff) != 0) || (pad == 2 && (triple & 0xffff) != 0)) return std::nullopt;
        out.push_back(static_cast<char>(triple >> 16));
        if (pad < 2) out.push_back(static_cast<char>((triple >> 8) & 0xff));
        if (pad < 1) out.push_back(static_cast<char>(triple & 0xff));
    }
    return out;
}

std::string RunCodec::EncodeBase64(const std::string& bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        // Bytes absent from a short last group stay zero here, as DecodeBase64 demands: "M" is
        // 0x4D0000 and becomes "TQ==". The cast keeps bytes from 0x80 up from turning negative.
        unsigned triple = static_cast<unsigned char>(bytes[i]) << 16;
        if (n > 1) triple |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (n > 2) triple |= static_cast<unsigned char>(bytes[i + 2]);
        out.push_back(kAlphabet[(triple >> 18) & 63]);
        out.push_back(kAlphabet[(triple >> 12) & 63]);
        out.push_back(n > 1 ? kAlphabet[(triple >> 6) & 63] : '=');
        out.push_back(n > 2 ? kAlphabet[triple & 63] : '=');
    }
    return out;
}

std::string RunCodec::Compress(const std::string& bytes) {
    // Goes in as the room available, the worst case for this input, and comes back as the length
    // used, to which the string is then cut.
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
                  static_cast<uLong>(bytes.size()), 6) != Z_OK)
        throw std::runtime_error("cannot compress a run");
    out.resize(size);
    return out;
}

std::optional<std::string> RunCodec::Decompress(const std::string& data, std::size_t limit) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return std::nullopt;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    std::string out;
    char buffer[16384];
    int rc = Z_OK;
    while (rc == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        rc = inflate(&stream, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) break;
        out.append(buffer, sizeof buffer - stream.avail_out);
        // Checked after each chunk, so the output passes the limit by at most one buffer. It also
        // overrides Z_STREAM_END: a complete stream that is too long is refused.
        if (out.size() > limit) rc = Z_BUF_ERROR;
        // A full buffer may mean more output is pending even with the input used up, so only spare
        // room proves the end is missing.
        if (rc == Z_OK && stream.avail_in == 0 && stream.avail_out != 0) rc = Z_DATA_ERROR;  // truncated
    }
    inflateEnd(&stream);
    if (rc != Z_STREAM_END) return std::nullopt;
    return out;
}

}  // namespace Vornik::Board
