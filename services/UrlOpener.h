#pragma once
#include <functional>
#include <string>

namespace Quillmoor {

// Hands an address to the desktop's URL opener ("xdg-open") as a single
// argument of a new process: no shell ever sees it, so quotes, semicolons or
// spaces in an address cannot run anything. Tests replace the opener so that
// no browser starts.
class UrlOpener {
public:
    using Handler = std::function<bool(const std::string& url)>;

    // True when the address was handed on. Only http and https addresses
    // with a host, in printable ASCII (WebAddress), are opened: anything else
    // (file:, a local path, a desktop entry, an address with spaces or control
    // characters) could start a program rather than show a page. A refused
    // address is logged as a warning.
    static bool Open(const std::string& url);

    // Replaces the system opener; an empty handler restores it.
    static void SetHandler(Handler handler);

    static bool IsWebAddress(const std::string& url);

private:
    static bool OpenWithSystem(const std::string& url);
};

}  // namespace Quillmoor
