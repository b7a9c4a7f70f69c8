/*
 * Sends a form as an HTTP POST without blocking the caller, through the browser's fetch or a
 * libcurl multi handle. The constructor encodes the fields and sets up the transfer; the caller
 * then calls Poll until it returns true. With curl, Poll itself moves the transfer forward, while
 * in the browser a callback ends it and Poll only reads the flag. Both ways end in Finish, which
 * stores an error or the status code. A failed set-up marks the object done and failed at once.
 */
#include "services/WebFormPost.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/fetch.h>

#include <cctype>
#include <cstring>
#else
#include <curl/curl.h>
#endif

namespace Quillmoor {

#ifdef __EMSCRIPTEN__
// In the browser the page's own fetch carries the post (the browser keeps to
// http and https and to the page's security rules); the transfer ends in a
// callback between frames, which Poll only reports.
namespace {

std::string Escape(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Reading the bytes as unsigned keeps those above 127 valid for isalnum and as indexes into
    // the digit table.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}  // namespace

WebFormPost::WebFormPost(const std::string& url, const std::vector<Field>& fields) {
    // Kept until the transfer ends: fetch reads the body and headers later.
    _body = EncodeForm(fields);
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "POST");
    // Static, because the array must outlive the constructor.
    static const char* headers[] = {"Content-Type", "application/x-www-form-urlencoded", nullptr};
    attr.requestHeaders = headers;
    attr.requestData = _body.data();
    attr.requestDataSize = _body.size();
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = static_cast<unsigned long>(TotalTimeoutSeconds * 1000);
    // The callback finds the object through this pointer, so the object must stay at the same
    // address while the transfer runs.
    attr.userData = this;
    auto ended = [](emscripten_fetch_t* fetch) {
        if (auto* post = static_cast<WebFormPost*>(fetch->userData)) post->Finish(fetch->status);
    };
    attr.onsuccess = ended;
    attr.onerror = ended;
    _easy = emscripten_fetch(&attr, url.c_str());
    if (_easy == nullptr) {
        _error = "could not create a request";
        _done = _failed = true;
    }
}

WebFormPost::~WebFormPost() {
    auto* fetch = static_cast<emscripten_fetch_t*>(_easy);
    if (fetch == nullptr) return;
    // Closing an unfinished transfer reports it to the callbacks: not to us.
    fetch->userData = nullptr;
    emscripten_fetch_close(fetch);
}

bool WebFormPost::Poll() { return _done; }

void WebFormPost::Finish(int result) {
    _done = true;
    // Status 0: no answer (no connection, refused by the browser, timed out).
    if (result == 0) {
        _failed = true;
        _error = "no answer from the server";
        return;
    }
    // Any status from the server counts as an answer: a 404 is stored here and does not set the
    // failed flag.
    _responseCode = result;
}
#else

namespace {

void EnsureCurlReady() {
    // A static local is initialised once, so curl's global set-up runs at the first request and
    // not again.
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)ready;
}

// Claiming the full size tells curl that the data was consumed; a different count would abort the
// transfer. Without this callback curl would write the answer to standard output.
std::size_t DiscardBody(char*, std::size_t size, std::size_t count, void*) { return size * count; }

std::string Escape(const std::string& text) {
    char* escaped = curl_easy_escape(nullptr, text.c_str(), static_cast<int>(text.size()));
    if (escaped == nullptr) return {};
    // The string is copied because curl owns the buffer's allocation, which must be released with
    // curl_free.
    std::string result = escaped;
    curl_free(escaped);
    return result;
}

}  // namespace

WebFormPost::WebFormPost(const std::string& url, const std::vector<Field>& fields) {
    EnsureCurlReady();
    CURL* easy = curl_easy_init();
    CURLM* multi = curl_multi_init();
    // Stored before the check, so that the destructor frees whichever handle was created if the
    // other was not.
    _easy = easy;
    _multi = multi;
    if (easy == nullptr || multi == nullptr) {
        _error = "could not create a request";
        _done = _failed = true;
        return;
    }
    std::string body = EncodeForm(fields);
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // The size has to be set before COPYPOSTFIELDS, which copies that many bytes at once. The copy
    // is what lets the local body go out of scope while the transfer still runs.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, body.c_str());
    // Keeps curl from using signals for its timeouts, which would affect the whole process.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, ConnectTimeoutSeconds);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, TotalTimeoutSeconds);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &DiscardBody);
    if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
        _error = "could not start the request";
        _done = _failed = true;
    }
}

WebFormPost::~WebFormPost() {
    auto* easy = static_cast<CURL*>(_easy);
    auto* multi = static_cast<CURLM*>(_multi);
    // The easy handle is detached from the multi handle before either is destroyed, also when the
    // transfer is still running.
    if (multi != nullptr && easy != nullptr) curl_multi_remove_handle(multi, easy);
    if (easy != nullptr) curl_easy_cleanup(easy);
    if (multi != nullptr) curl_multi_cleanup(multi);
}

bool WebFormPost::Poll() {
    // This also covers a failed set-up, where the multi handle may be null and must not be used.
    if (_done) return true;
    auto* multi = static_cast<CURLM*>(_multi);
    int running = 0;
    // Does whatever work is possible now and returns without waiting. An error here concerns the
    // multi handle; the result of the transfer itself arrives as a message below.
    if (curl_multi_perform(multi, &running) != CURLM_OK) {
        _error = "transfer error";
        _done = _failed = true;
        return true;
    }
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
        if (message->msg == CURLMSG_DONE) Finish(message->data.result);
    }
    return _done;
}

void WebFormPost::Finish(int result) {
    _done = true;
    // Only transport errors fail the post; an HTTP error status still arrives as CURLE_OK and is
    // read below.
    if (result != CURLE_OK) {
        _failed = true;
        _error = curl_easy_strerror(static_cast<CURLcode>(result));
        return;
    }
    curl_easy_getinfo(static_cast<CURL*>(_easy), CURLINFO_RESPONSE_CODE, &_responseCode);
}

#endif

std::string WebFormPost::EncodeForm(const std::vector<Field>& fields) {
    std::string body;
    for (const auto& [name, value] : fields) {
        // Each pair adds at least '=', so the body is empty only before the first one. Fields name
        // "A B" and score "10" give "name=A%20B&score=10"; no fields give an empty body.
        if (!body.empty()) body += '&';
        body += Escape(name);
        body += '=';
        body += Escape(value);
    }
    return body;
}

}  // namespace Quillmoor
