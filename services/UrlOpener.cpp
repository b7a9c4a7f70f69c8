#include "services/UrlOpener.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cctype>
#include <cerrno>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "services/WebAddress.h"

namespace Quillmoor {

namespace {

UrlOpener::Handler& CurrentHandler() {
    static UrlOpener::Handler handler;
    return handler;
}

}  // namespace

bool UrlOpener::IsWebAddress(const std::string& url) { return WebAddress::Parse(url).has_value(); }

bool UrlOpener::Open(const std::string& url) {
    if (Engine::Trace::enabled()) Engine::Trace::Emit("url", {{"url", url}});
    std::string why;
    if (!WebAddress::Parse(url, &why)) {
        // The address itself is not logged: it may hold control characters.
        Engine::Log::Warning("Not a web address ({}), not opened", why);
        return false;
    }
    if (auto& handler = CurrentHandler()) return handler(url);
    return OpenWithSystem(url);
}

void UrlOpener::SetHandler(Handler handler) { CurrentHandler() = std::move(handler); }

bool UrlOpener::OpenWithSystem(const std::string& url) {
#ifdef __EMSCRIPTEN__
    // A new tab that cannot reach back into the game's page; a blocked popup
    // gives no window.
    return EM_ASM_INT({
        const tab = window.open(UTF8ToString($0), '_blank');
        if (!tab) return 0;
        tab.opener = null;
        return 1;
    }, url.c_str()) != 0;
#else
    // Built before forking: the child may only make async-signal-safe calls.
    std::string program = "xdg-open";
    char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
    // Forked twice so that the opener is adopted by init and never waits as a
    // zombie of the game; the game only waits for the short-lived middle child.
    pid_t middle = fork();
    if (middle < 0) {
        Engine::Log::Warning("Could not start the URL opener");
        return false;
    }
    if (middle == 0) {
        pid_t opener = fork();
        if (opener == 0) {
            execvp(argv[0], argv);
            _exit(127);
        }
        _exit(opener < 0 ? 1 : 0);
    }
    int status = 0;
    while (waitpid(middle, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
#endif
}

}  // namespace Quillmoor
