#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace Quillmoor {

// A web address taken apart and checked: "http" or "https", "://", a host
// (a name of letters, digits, dots and hyphens, or a bracketed IPv6 address),
// an optional port, and the rest (path, query, fragment) in printable ASCII
// with every other character percent-encoded. Anything else (whitespace or
// control characters anywhere, a user name before the host, an empty host, a
// bare "http://") is refused, with the reason.
class WebAddress {
public:
    // The address, or nothing with `why` (when given) saying what is wrong.
    static std::optional<WebAddress> Parse(std::string_view text, std::string* why = nullptr);

    // Percent-encodes everything but the unreserved characters of RFC 3986
    // (letters, digits, "-._~"), for a value put into a path or a query.
    static std::string EncodeComponent(std::string_view text);

    const std::string& scheme() const { return _scheme; }  // lower case
    const std::string& host() const { return _host; }
    const std::string& port() const { return _port; }      // empty when none
    const std::string& rest() const { return _rest; }      // from the first '/', '?' or '#'
    // Scheme, host and port: what a path is appended to.
    std::string origin() const;

private:
    std::string _scheme;
    std::string _host;
    std::string _port;
    std::string _rest;
};

}  // namespace Quillmoor
