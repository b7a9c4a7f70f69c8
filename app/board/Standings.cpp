#include "board/Standings.h"

// The order-statistic tree of libstdc++'s policy-based containers: a
// red-black tree whose nodes also count the nodes below them, so the
// position of a key (and so a rank) is found in O(log N).
#include <ext/pb_ds/assoc_container.hpp>
#include <ext/pb_ds/tree_policy.hpp>

#include <algorithm>
#include <deque>
#include <limits>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <string_view>
#include <unordered_map>

namespace Vornik::Board {

namespace {

// An entry's place in the listing: best score first (the score is stored
// negated, as in the database), then the earlier submission, then the
// player's id in byte order, as SQLite orders text.
struct Key {
    std::int64_t nscore;
    std::int64_t at;
    std::string_view player;
};

struct KeyLess {
    bool operator()(const Key& a, const Key& b) const {
        if (a.nscore != b.nscore) return a.nscore < b.nscore;
        if (a.at != b.at) return a.at < b.at;
        return a.player < b.player;
    }
};

// The first place a score can hold: every key of a better score is before it.
Key FirstOf(std::int64_t score) { return {-score, std::numeric_limits<std::int64_t>::min(), {}}; }

}  // namespace

struct Standings::Player {
    std::string id;
    std::string name;  // under Players::mutex
};

struct Standings::Players {
    std::shared_mutex mutex;
    bool loaded = false;
    std::deque<Player> all;  // a deque keeps every player where it is as it grows
    std::unordered_map<std::string_view, Player*> byId;

    // Under the mutex, held exclusively.
    void Put(const std::string& id, const std::string& name) {
        auto found = byId.find(id);
        if (found != byId.end()) {
            found->second->name = name;
            return;
        }
        Player& player = all.emplace_back(Player{id, name});
        byId.emplace(player.id, &player);
    }
};

class Standings::Table {
public:
    struct Value {
        const Player* player;
        std::int64_t run;
    };
    using Tree = __gnu_pbds::tree<Key, Value, KeyLess, __gnu_pbds::rb_tree_tag,
                                  __gnu_pbds::tree_order_statistics_node_update>;

    std::shared_mutex mutex;
    bool loaded = false;  // false after a failed load: the table is no longer listed
    Tree tree;
    std::unordered_map<const Player*, std::pair<std::int64_t, std::int64_t>> place;  // nscore, at

    // Under the mutex, held exclusively.
    void Raise(const Player* player, std::int64_t score, std::int64_t at, std::int64_t run) {
        auto [found, added] = place.try_emplace(player, -score, at);
        if (!added) {
            if (-score >= found->second.first) return;  // not better than the entry held
            tree.erase(Key{found->second.first, found->second.second, player->id});
            found->second = {-score, at};
        }
        tree.insert({Key{-score, at, player->id}, Value{player, run}});
    }

    // The entries from `it` on in listing order (at most `count`, with
    // `position` the place of the first), ranked: the first by the entries
    // of better scores, each next one by its own place unless it ties.
    std::vector<Entry> List(Tree::const_iterator it, std::size_t position, std::size_t count,
                            std::vector<const Player*>& who) const {
        std::vector<Entry> entries;
        entries.reserve(count);
        for (; it != tree.end() && entries.size() < count; ++it, ++position) {
            const std::int64_t score = -it->first.nscore;
            std::int64_t rank = 0;
            if (entries.empty()) rank = static_cast<std::int64_t>(tree.order_of_key(FirstOf(score))) + 1;
            else if (entries.back().score == score) rank = entries.back().rank;
            else rank = static_cast<std::int64_t>(position) + 1;
            entries.push_back({rank, std::string(it->first.player), {}, score, it->first.at, it->second.run});
            who.push_back(it->second.player);
        }
        return entries;
    }
};

struct Standings::Tables {
    std::shared_mutex mutex;
    std::map<std::pair<int, std::string>, std::shared_ptr<Table>> byKey;
};

Standings::Standings(PlayerLoader players, RowLoader rows)
    : _loadPlayers(std::move(players)),
      _loadRows(std::move(rows)),
      _players(std::make_unique<Players>()),
      _tables(std::make_unique<Tables>()) {}

Standings::~Standings() = default;

void Standings::EnsurePlayers() {
    {
        std::shared_lock lock(_players->mutex);
        if (_players->loaded) return;
    }
    std::unique_lock lock(_players->mutex);
    if (_players->loaded) return;
    // Players added while this runs wait for the lock and are put after.
    _loadPlayers([&](const std::string& id, const std::string& name) { _players->Put(id, name); });
    _players->loaded = true;
}

const Standings::Player* Standings::FindPlayer(const std::string& id) {
    std::shared_lock lock(_players->mutex);
    auto found = _players->byId.find(id);
    return found == _players->byId.end() ? nullptr : found->second;
}

void Standings::PlayerAdded(const std::string& id, const std::string& name) {
    std::unique_lock lock(_players->mutex);
    if (_players->loaded) _players->Put(id, name);  // else the first load reads it
}

void Standings::PlayerRenamed(const std::string& id, const std::string& name) { PlayerAdded(id, name); }

std::shared_ptr<Standings::Table> Standings::TableOf(int board, const std::string& period) {
    std::shared_ptr<Table> table;
    {
        std::shared_lock lock(_tables->mutex);
        auto found = _tables->byKey.find({board, period});
        if (found != _tables->byKey.end()) table = found->second;
    }
    if (!table) {
        EnsurePlayers();
        std::unique_lock lock(_tables->mutex);
        auto& slot = _tables->byKey[{board, period}];
        if (!slot) {
            // Listed before it is read, and locked until it is: a change
            // committed after the read began waits and is applied after it;
            // one committed before is in what is read (applying it again
            // changes nothing).
            slot = std::make_shared<Table>();
            std::shared_ptr<Table> loading = slot;
            std::unique_lock loadLock(loading->mutex);
            lock.unlock();
            try {
                for (const Row& row : _loadRows(board, period))
                    if (const Player* who = FindPlayer(row.player)) loading->Raise(who, row.score, row.at, row.run);
                loading->loaded = true;
            } catch (...) {
                std::unique_lock relist(_tables->mutex);
                auto found = _tables->byKey.find({board, period});
                if (found != _tables->byKey.end() && found->second == loading) _tables->byKey.erase(found);
                throw;
            }
            return loading;
        }
        table = slot;
    }
    return table;
}

void Standings::EntryRaised(int board, const std::string& period, const std::string& player, std::int64_t score,
                            std::int64_t at, std::int64_t run) {
    std::shared_ptr<Table> table;
    {
        std::shared_lock lock(_tables->mutex);
        auto found = _tables->byKey.find({board, period});
        if (found == _tables->byKey.end()) return;  // not read yet: its first read loads this change too
        table = found->second;
    }
    const Player* who = FindPlayer(player);
    std::unique_lock lock(table->mutex);
    if (!table->loaded) return;
    if (!who) {
        // An entry of a player this process has not seen added: the table
        // is read again from the database at its next read.
        table->loaded = false;
        std::unique_lock tables(_tables->mutex);
        _tables->byKey.erase({board, period});
        return;
    }
    table->Raise(who, score, at, run);
}

std::vector<Entry> Standings::Named(std::vector<Entry> entries, const std::vector<const Player*>& who) {
    std::shared_lock lock(_players->mutex);
    for (std::size_t i = 0; i < entries.size(); ++i) entries[i].name = who[i]->name;
    return entries;
}

std::vector<Entry> Standings::Top(int board, const std::string& period, int limit, const std::optional<Cursor>& after) {
    std::shared_ptr<Table> table = TableOf(board, period);
    std::shared_lock lock(table->mutex);
    if (!table->loaded) throw StoreError(StoreError::Kind::Unavailable, "the board could not be read");
    auto it = table->tree.begin();
    if (after) it = table->tree.upper_bound(Key{-after->score, after->at, after->player});
    const std::size_t position = it == table->tree.end() ? table->tree.size() : table->tree.order_of_key(it->first);
    std::vector<const Player*> who;
    std::vector<Entry> entries = table->List(it, position, static_cast<std::size_t>(std::max(limit, 0)), who);
    lock.unlock();
    return Named(std::move(entries), who);
}

Neighbourhood Standings::Around(int board, const std::string& period, const std::string& player, int k) {
    Neighbourhood around;
    std::shared_ptr<Table> table = TableOf(board, period);
    const Player* me = FindPlayer(player);
    if (!me) return around;
    std::shared_lock lock(table->mutex);
    if (!table->loaded) throw StoreError(StoreError::Kind::Unavailable, "the board could not be read");
    auto place = table->place.find(me);
    if (place == table->place.end()) return around;
    const Key key{place->second.first, place->second.second, me->id};
    auto first = table->tree.find(key);
    std::size_t position = table->tree.order_of_key(key);
    std::size_t above = 0;
    for (; above < static_cast<std::size_t>(std::max(k, 0)) && first != table->tree.begin(); ++above) --first;
    position -= above;
    std::vector<const Player*> who;
    std::vector<Entry> all = Named(table->List(first, position, above + 1 + static_cast<std::size_t>(std::max(k, 0)), who), who);
    lock.unlock();
    around.above.assign(std::make_move_iterator(all.begin()), std::make_move_iterator(all.begin() + static_cast<std::ptrdiff_t>(above)));
    around.entry = std::move(all[above]);
    around.below.assign(std::make_move_iterator(all.begin() + static_cast<std::ptrdiff_t>(above) + 1),
                        std::make_move_iterator(all.end()));
    return around;
}

std::int64_t Standings::RankOf(int board, const std::string& period, std::int64_t score) {
    std::shared_ptr<Table> table = TableOf(board, period);
    std::shared_lock lock(table->mutex);
    if (!table->loaded) throw StoreError(StoreError::Kind::Unavailable, "the board could not be read");
    return static_cast<std::int64_t>(table->tree.order_of_key(FirstOf(score))) + 1;
}

}  // namespace Vornik::Board
