#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Engine::UI {

// An event that code subscribes to: buttons' clicks, sliders' and toggles'
// value changes. Listeners run in the order added. Invoke works on a snapshot,
// so listeners may add or remove listeners (their own included) while it runs.
template <class... Args> class UIEvent {
public:
    using Listener = std::function<void(Args...)>;

    // Returns a token for RemoveListener. An empty function is ignored (token 0).
    int AddListener(Listener listener) {
        if (!listener) return 0;
        int token = ++_nextToken;
        _listeners.push_back(Entry{token, std::make_shared<Listener>(std::move(listener))});
        return token;
    }
    void RemoveListener(int token) {
        std::erase_if(_listeners, [token](const Entry& e) { return e.token == token; });
    }
    void RemoveAllListeners() { _listeners.clear(); }
    std::size_t listenerCount() const { return _listeners.size(); }

    void Invoke(Args... args) const {
        if (_listeners.empty()) return;
        // The snapshot shares each listener, so one removed mid-call stays alive until it returns.
        std::vector<std::shared_ptr<Listener>> snapshot;
        snapshot.reserve(_listeners.size());
        for (const Entry& e : _listeners) snapshot.push_back(e.fn);
        for (const auto& fn : snapshot) (*fn)(args...);
    }

private:
    struct Entry {
        int token;
        std::shared_ptr<Listener> fn;
    };
    std::vector<Entry> _listeners;
    int _nextToken = 0;
};

}  // namespace Engine::UI
