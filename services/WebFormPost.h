#pragma once
#include <string>
#include <utility>
#include <vector>

namespace Quillmoor {

// One HTTP form post (application/x-www-form-urlencoded) that runs without
// blocking: Poll drives the transfer a step and says whether it has ended, so
// a routine can wait on it once per frame. Only http and https are used, and
// the transfer gives up after fixed connect and total timeouts.
class WebFormPost {
public:
    using Field = std::pair<std::string, std::string>;

    static constexpr long ConnectTimeoutSeconds = 10;
    static constexpr long TotalTimeoutSeconds = 30;

    WebFormPost(const std::string& url, const std::vector<Field>& fields);
    ~WebFormPost();
    WebFormPost(const WebFormPost&) = delete;
    WebFormPost& operator=(const WebFormPost&) = delete;

    // Advances the transfer without waiting; true once it has ended.
    bool Poll();

    bool isDone() const { return _done; }
    // The request ended without an answer from the server (no connection,
    // a bad address, a timeout). An answer with an error status is not a failure.
    bool failed() const { return _failed; }
    long responseCode() const { return _responseCode; }
    // The transfer library's reason for a failure, without the address.
    const std::string& error() const { return _error; }

    // The form body for `fields`, each name and value percent-encoded.
    static std::string EncodeForm(const std::vector<Field>& fields);

private:
    void Finish(int result);

    void* _easy = nullptr;   // the transfer (in the browser, its fetch)
    std::string _body;       // the browser's fetch reads it while the transfer runs
    [[maybe_unused]] void* _multi = nullptr;  // not in the browser
    bool _done = false;
    bool _failed = false;
    long _responseCode = 0;
    std::string _error;
};

}  // namespace Quillmoor
