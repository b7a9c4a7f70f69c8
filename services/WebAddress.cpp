/*
 * Splits a web address into scheme, host, port and rest, stopping at the first rule it breaks.
 * Parse works from left to right: the scheme, then the authority up to the first '/', '?' or '#',
 * from which the port is cut before the host is checked, then the remainder byte by byte. Refusals
 * go through Refuse, which stores the reason only if the caller asked for one. EncodeComponent
 * produces escapes of the form that Parse accepts in the rest.
 */
#include "services/WebAddress.h"

#include <cctype>

namespace Quillmoor {

namespace {

// The cast matters: a negative char passed to the cctype functions is undefined behaviour.
bool IsHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }
// The limit of 128 drops bytes that a locale might count as letters.
bool IsAlnum(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 && static_cast<unsigned char>(c) < 128; }

std::optional<WebAddress> Refuse(std::string* why, const char* reason) {
    if (why) *why = reason;
    return std::nullopt;
}

// A host name: dot-separated labels of letters, digits and inner hyphens.
bool IsHostName(std::string_view host) {
    // DNS allows 253 characters for a whole name and 63 for a label. A trailing dot, as in
    // "example.com.", leaves an empty last label and is refused.
    if (host.empty() || host.size() > 253) return false;
    std::size_t start = 0;
    for (;;) {
        std::size_t dot = host.find('.', start);
        std::string_view label = host.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
        for (char c : label)
            if (!IsAlnum(c) && c != '-') return false;
        if (dot == std::string_view::npos) return true;
        start = dot + 1;
    }
}

bool IsBracketedIpv6(std::string_view host) {
    // Four is the length of "[::]", the shortest IPv6 address in brackets.
    if (host.size() < 4 || host.front() != '[' || host.back() != ']') return false;
    for (char c : host.substr(1, host.size() - 2))
        if (!IsHex(c) && c != ':' && c != '.') return false;
    return true;
}

}  // namespace

std::optional<WebAddress> WebAddress::Parse(std::string_view text, std::string* why) {
    WebAddress address;
    std::size_t colon = text.find("://");
    if (colon == std::string_view::npos) return Refuse(why, "no scheme");
    for (char c : text.substr(0, colon)) address._scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (address._scheme != "http" && address._scheme != "https") return Refuse(why, "not an http or https address");
    std::string_view after = text.substr(colon + 3);
    std::size_t end = after.find_first_of("/?#");
    std::string_view authority = after.substr(0, end);
    if (authority.find('@') != std::string_view::npos) return Refuse(why, "a user name before the host");
    std::string_view host = authority;
    // The last colon starts a port unless a ']' follows it. In "[::1]" that colon lies inside the
    // brackets, so there is no port; "[::1]:8080" splits into host "[::1]" and port "8080".
    if (std::size_t portAt = authority.rfind(':');
        portAt != std::string_view::npos && authority.find(']', portAt) == std::string_view::npos) {
        std::string_view port = authority.substr(portAt + 1);
        host = authority.substr(0, portAt);
        // Five digits cap the value at 99999, so the sum below cannot overflow before its range is
        // checked.
        if (port.empty() || port.size() > 5) return Refuse(why, "a malformed port");
        long value = 0;
        for (char c : port) {
            if (c < '0' || c > '9') return Refuse(why, "a malformed port");
            value = value * 10 + (c - '0');
        }
        if (value < 1 || value > 65535) return Refuse(why, "a port outside 1 to 65535");
        address._port = std::string(port);
    }
    if (host.empty()) return Refuse(why, "no host");
    if (!IsHostName(host) && !IsBracketedIpv6(host)) return Refuse(why, "a malformed host");
    address._host = std::string(host);
    if (end != std::string_view::npos) {
        std::string_view rest = after.substr(end);
        for (std::size_t i = 0; i < rest.size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(rest[i]);
            // Printable ASCII only: whitespace, control characters and raw
            // non-ASCII bytes must come percent-encoded.
            if (c <= 0x20 || c >= 0x7f) return Refuse(why, "whitespace, a control character or an unencoded character");
            if (c == '"' || c == '<' || c == '>' || c == '\\' || c == '^' || c == '`' || c == '{' || c == '|' || c == '}')
                return Refuse(why, "a character that must be encoded");
            // The length is tested before the digits are read. In "/%4" the '%' is at 1 and 1 + 2
            // reaches the size 3, so it is refused without reading past the end.
            if (c == '%' && (i + 2 >= rest.size() || !IsHex(rest[i + 1]) || !IsHex(rest[i + 2])))
                return Refuse(why, "a malformed percent escape");
        }
        address._rest = std::string(rest);
    }
    return address;
}

std::string WebAddress::EncodeComponent(std::string_view text) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (IsAlnum(ch) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += ch;
        } else {
            out += '%';
            // High half first, then low: a space, 0x20, becomes "%20". Text in UTF-8 is escaped
            // byte by byte, so "é" becomes "%C3%A9".
            out += kHex[c >> 4];
            out += kHex[c & 0xf];
        }
    }
    return out;
}

std::string WebAddress::origin() const { return _scheme + "://" + _host + (_port.empty() ? "" : ":" + _port); }

}  // namespace Quillmoor
