#include "board/ReadCache.h"

namespace Vornik::Board {

ReadCache::ReadCache(double ttlSeconds, std::size_t capacity)
    : _ttl(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(ttlSeconds > 0 ? ttlSeconds : 0))),
      _capacity(capacity) {}

std::uint64_t ReadCache::generation() const { return _generation.load(); }

std::shared_ptr<const std::string> ReadCache::Get(const std::string& key, Clock::time_point now) {
    if (_ttl == Clock::duration::zero()) return nullptr;
    std::shared_lock lock(_mutex);
    auto found = _kept.find(key);
    if (found == _kept.end() || found->second.generation != _generation || now >= found->second.expires) return nullptr;
    return found->second.body;
}

void ReadCache::Put(const std::string& key, std::uint64_t generation, std::string body, Clock::time_point now) {
    if (_ttl == Clock::duration::zero()) return;
    auto shared = std::make_shared<const std::string>(std::move(body));
    std::unique_lock lock(_mutex);
    if (generation != _generation) return;  // read across a write: may already be stale
    auto found = _kept.find(key);
    if (found == _kept.end() && _kept.size() >= _capacity) {
        // Full: drop what is stale, at most once per time to live so that a
        // stream of one-off reads (a player's own rank) costs no sweep each.
        if (now - _lastSweep < _ttl) return;
        _lastSweep = now;
        for (auto it = _kept.begin(); it != _kept.end();)
            it = it->second.generation != _generation || now >= it->second.expires ? _kept.erase(it) : std::next(it);
        if (_kept.size() >= _capacity) return;
    }
    _kept[key] = Kept{generation, now + _ttl, std::move(shared)};
}

void ReadCache::Invalidate() {
    std::unordered_map<std::string, Kept> dropped;  // freed outside the lock
    std::unique_lock lock(_mutex);
    ++_generation;
    dropped.swap(_kept);
}

}  // namespace Vornik::Board
