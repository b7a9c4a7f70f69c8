/*
 * Carries HTTP requests through one of two back ends, the browser's fetch or libcurl, behind the
 * same pair of lists. Send puts a request in _transfers, or straight into _ended when it could not
 * be started, so that a failure too reaches its handler from a later Poll. Poll moves finished
 * requests from _transfers to _ended, and CallEnded then hands each reply to its handler. A
 * Transfer owns the buffers its back end works on and keeps one heap address while the lists
 * change around it.
 */
#include "services/BoardClient.h"

#include <algorithm>
#include <charconv>

#include "engine/core/Log.h"

#ifdef __EMSCRIPTEN__

// In the browser the page's fetch carries the requests; its callbacks run
// between frames, and Poll hands their answers to the handlers as the native
// client does. The browser follows redirects itself and hides Retry-After
// from a page unless the server exposes it, so retries use their own backoff.
#include <emscripten/fetch.h>

#include <cstring>

namespace Vornik {

// Held by unique_ptr because the fetch keeps its address in userData: the object must not move
// while the fetch is open.
struct BoardClient::Transfer {
    emscripten_fetch_t* fetch = nullptr;
    std::string url;
    std::string method;
    std::string body;
    std::string authorization;
    // Name and value pointers in turn, closed by a null: at most three pairs, so 3 * 2 + 1 = 7
    // entries.
    const char* headers[7] = {};
    BoardReply reply;
    Done done;
    bool ended = false;
    ~Transfer() {
        if (!fetch) return;
        // Closing an unfinished fetch reports it to the callbacks: not to us.
        fetch->userData = nullptr;
        emscripten_fetch_close(fetch);
    }
};

// The browser build has no multi handle, so _multi stays null.
BoardClient::BoardClient(std::string baseUrl) : _baseUrl(std::move(baseUrl)) { (void)_multi; }

BoardClient::~BoardClient() { CancelAll(); }

void BoardClient::Send(std::string_view method, std::string_view path, std::string body, std::string_view token,
                       long timeoutMs, Done done) {
    auto transfer = std::make_unique<Transfer>();
    Transfer& t = *transfer;
    t.done = std::move(done);
    t.body = std::move(body);
    t.url = _baseUrl + std::string(path);
    t.method = std::string(method);
    int h = 0;
    t.headers[h++] = "Accept";
    t.headers[h++] = "application/json";
    if (!t.body.empty()) {
        t.headers[h++] = "Content-Type";
        t.headers[h++] = "application/json";
    }
    if (!token.empty()) {
        // The header list holds bare pointers, so the joined text is kept in the transfer and not
        // in a temporary.
        t.authorization = "Bearer " + std::string(token);
        t.headers[h++] = "Authorization";
        t.headers[h++] = t.authorization.c_str();
    }
    t.headers[h] = nullptr;
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strncpy(attr.requestMethod, t.method.c_str(), sizeof attr.requestMethod - 1);
    attr.requestHeaders = t.headers;
    if (!t.body.empty()) {
        // The body is passed by pointer and must last until the fetch ends, which the transfer's
        // own copy does.
        attr.requestData = t.body.data();
        attr.requestDataSize = t.body.size();
    }
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = static_cast<unsigned long>(timeoutMs);
    attr.userData = &t;
    auto ended = [](emscripten_fetch_t* fetch) {
        auto* ending = static_cast<Transfer*>(fetch->userData);
        if (!ending) return;
        ending->ended = true;
        // Status 0: no answer (no connection, refused by the browser, timed out).
        ending->reply.status = fetch->status;
        if (fetch->status == 0)
            ending->reply.error = "no answer from the server";
        else if (fetch->data && fetch->numBytes > 0)
            ending->reply.body.assign(fetch->data, static_cast<std::size_t>(fetch->numBytes));
    };
    // Both outcomes share one callback: an HTTP error such as 404 is still an answer, with its
    // status and body.
    attr.onsuccess = ended;
    attr.onerror = ended;
    t.fetch = emscripten_fetch(&attr, t.url.c_str());
    if (!t.fetch) {
        t.reply.error = "could not create a request";
        _ended.push_back(std::move(transfer));
        return;
    }
    _transfers.push_back(std::move(transfer));
}

// The fetch callback has already filled in the reply, so nothing is left to do here.
void BoardClient::Finish(Transfer&, int) {}

void BoardClient::Poll() {
    if (_transfers.empty() && _ended.empty()) return;
    for (auto it = _transfers.begin(); it != _transfers.end();) {
        if (!(*it)->ended) {
            ++it;
            continue;
        }
        _ended.push_back(std::move(*it));
        it = _transfers.erase(it);
    }
    CallEnded();
}

void BoardClient::CancelAll() {
    _transfers.clear();
    _ended.clear();
}

}  // namespace Vornik

#else

#include <curl/curl.h>

namespace Vornik {

namespace {

// The static local runs curl_global_init once in the process, when the first client is built and
// before it makes a handle.
void EnsureCurlReady() {
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)ready;
}

// libcurl takes a returned count that differs from the one it passed as a write error and ends the
// transfer, so the full size goes back.
std::size_t Collect(char* data, std::size_t size, std::size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// Only Retry-After is read from the headers.
std::size_t ReadHeader(char* data, std::size_t size, std::size_t count, void* user) {
    std::string_view line(data, size * count);
    constexpr std::string_view name = "retry-after:";
    if (line.size() > name.size()) {
        bool same = true;
        for (std::size_t i = 0; i < name.size() && same; ++i)
            same = static_cast<char>(std::tolower(static_cast<unsigned char>(line[i]))) == name[i];
        if (same) {
            std::string_view value = line.substr(name.size());
            while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
            long seconds = 0;
            auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seconds);
            (void)end;
            // "Retry-After: 120" stores 120, and 7200 is cut to 3600; parsing stops at the line
            // end. The header's date form does not parse as a number and leaves retryAfter as it
            // was.
            if (error == std::errc()) *static_cast<long*>(user) = std::clamp(seconds, 0L, 3600L);
        }
    }
    return size * count;
}

}  // namespace

// libcurl keeps pointers to the request body, the header list and two fields of the reply, so a
// transfer must leave the multi handle before it is destroyed.
struct BoardClient::Transfer {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string url;
    std::string body;
    BoardReply reply;
    Done done;
    ~Transfer() {
        if (headers) curl_slist_free_all(headers);
        if (easy) curl_easy_cleanup(easy);
    }
};

BoardClient::BoardClient(std::string baseUrl) : _baseUrl(std::move(baseUrl)) {
    EnsureCurlReady();
    _multi = curl_multi_init();
}

BoardClient::~BoardClient() {
    CancelAll();
    if (_multi) curl_multi_cleanup(static_cast<CURLM*>(_multi));
}

void BoardClient::Send(std::string_view method, std::string_view path, std::string body, std::string_view token,
                       long timeoutMs, Done done) {
    auto transfer = std::make_unique<Transfer>();
    transfer->done = std::move(done);
    transfer->body = std::move(body);
    transfer->url = _baseUrl + std::string(path);
    // Without a multi handle no easy handle is made either, so both failures take the same branch
    // and _multi is not used below when null.
    CURL* easy = _multi ? curl_easy_init() : nullptr;
    transfer->easy = easy;
    if (!easy) {
        transfer->reply.error = "could not create a request";
        _ended.push_back(std::move(transfer));
        return;
    }
    curl_easy_setopt(easy, CURLOPT_URL, transfer->url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect thus comes back as an ordinary answer with its 3xx status.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, timeoutMs);
    // libcurl copies this string, so the temporary may go. The data given to CURLOPT_POSTFIELDS is
    // not copied and has to stay in the transfer.
    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, std::string(method).c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Collect);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer->reply.body);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &ReadHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer->reply.retryAfter);
    curl_slist* headers = curl_slist_append(nullptr, "Accept: application/json");
    if (!transfer->body.empty()) {
        headers = curl_slist_append(headers, "Content-Type: application/json");
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, transfer->body.data());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(transfer->body.size()));
    }
    if (!token.empty()) {
        std::string authorization = "Authorization: Bearer " + std::string(token);
        // The list makes its own copy of the text, so the local string can be cleared right after.
        headers = curl_slist_append(headers, authorization.c_str());
        // The header's text held the token: wipe it before it is freed.
        std::fill(authorization.begin(), authorization.end(), '\0');
    }
    transfer->headers = headers;
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    if (curl_multi_add_handle(static_cast<CURLM*>(_multi), easy) != CURLM_OK) {
        transfer->reply.error = "could not start the request";
        _ended.push_back(std::move(transfer));
        return;
    }
    _transfers.push_back(std::move(transfer));
}

void BoardClient::Finish(Transfer& transfer, int result) {
    if (result != CURLE_OK) {
        // Status is 0 even if part of an answer arrived before the failure, so answered() is
        // false; the body may still hold that part.
        transfer.reply.status = 0;
        transfer.reply.error = curl_easy_strerror(static_cast<CURLcode>(result));
        return;
    }
    curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &transfer.reply.status);
}

void BoardClient::Poll() {
    if (_transfers.empty() && _ended.empty()) return;
    auto* multi = static_cast<CURLM*>(_multi);
    if (!_transfers.empty()) {
        int running = 0;
        curl_multi_perform(multi, &running);
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
            if (message->msg != CURLMSG_DONE) continue;
            auto it = std::find_if(_transfers.begin(), _transfers.end(),
                                   [&](const auto& t) { return t->easy == message->easy_handle; });
            if (it == _transfers.end()) continue;
            // The result is read first: the message is no longer valid once its handle is removed
            // from the multi handle.
            Finish(**it, message->data.result);
            curl_multi_remove_handle(multi, (*it)->easy);
            _ended.push_back(std::move(*it));
            _transfers.erase(it);
        }
    }
    // Handlers run after the loop, so a Send from one of them cannot upset the iteration over
    // _transfers.
    CallEnded();
}

void BoardClient::CancelAll() {
    for (auto& transfer : _transfers) curl_multi_remove_handle(static_cast<CURLM*>(_multi), transfer->easy);
    _transfers.clear();
    _ended.clear();
}

}  // namespace Vornik

#endif

namespace Vornik {

void BoardClient::CallEnded() {
    // Handlers may start new requests: they run on a list of their own.
    std::vector<std::unique_ptr<Transfer>> ended;
    // After the swap, a request that a handler starts and that fails at once lands in _ended and
    // waits for the next Poll.
    ended.swap(_ended);
    for (auto& transfer : ended) {
        if (!transfer->done) continue;
        // One try for each handler: when one throws a std::exception, the remaining answers are
        // still delivered.
        try {
            transfer->done(transfer->reply);
        } catch (const std::exception& e) {
            // An answer the game cannot use must not end the game.
            Engine::Log::Error("An answer of the online board could not be used: {}", e.what());
        }
    }
}

}  // namespace Vornik
