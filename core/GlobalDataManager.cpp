/*
 * Keeps key/value settings in a save file and carries on in memory when the file refuses a write.
 * A setter passes its value through Put into _waiting, and Flush then moves everything waiting
 * into the store. Reads go the other way: a waiting entry answers first, a waiting clear hides the
 * file, and only then is the store asked. Setup must come before any of this, because it creates
 * the store they all share.
 */
#include "core/GlobalDataManager.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Trace.h"

namespace Quillmoor {

namespace {

using ValueType = Engine::SaveStore::ValueType;

// Names the type asked for in Get's mismatch message; string is the fallback for the last of the
// four kinds a Value can hold.
template <class T> constexpr const char* KindName() {
    if constexpr (std::is_same_v<T, int>) return "int";
    else if constexpr (std::is_same_v<T, float>) return "float";
    else if constexpr (std::is_same_v<T, bool>) return "bool";
    else return "string";
}

}  // namespace

void GlobalDataManager::Setup() { Setup(Engine::SaveStore::DefaultDirectory()); }

void GlobalDataManager::Setup(const std::filesystem::path& directory) {
    _store = std::make_unique<Engine::SaveStore>(directory);
    // Changes still owed to a former store are dropped here, not carried over into the new
    // directory.
    _waiting.clear();
    _waitingClear = _failing = false;
}

Engine::SaveStore& GlobalDataManager::Store() const {
    if (!_store) throw std::logic_error("GlobalDataManager used before Setup()");
    return *_store;
}

// Null means nothing waits and the file decides; a pointer to an empty optional means the key
// counts as deleted. The pointer leads into _waiting, so it must not be kept across a Flush, which
// erases entries.
const std::optional<GlobalDataManager::Value>* GlobalDataManager::Waiting(const std::string& key) const {
    auto it = _waiting.find(key);
    return it == _waiting.end() ? nullptr : &it->second;
}

bool GlobalDataManager::HasKey(const std::string& keyName) const {
    Engine::SaveStore& store = Store();
    if (auto* waiting = Waiting(keyName)) return waiting->has_value();
    // While a clear waits, the file may still hold old keys, which must already look gone.
    return !_waitingClear && store.HasKey(keyName);
}

void GlobalDataManager::Put(const std::string& valueName, Value value) {
    // Called for its check alone: before Setup() it throws, and nothing has been put in _waiting
    // yet.
    Store();
    // A newer value replaces the waiting one, so a key set three times during a spell of failures
    // is written once, with the last value.
    _waiting[valueName] = std::move(value);
    Flush();
}

bool GlobalDataManager::Flush() {
    Engine::SaveStore& store = Store();
    try {
        // The clear must run before the values, which were all set after it; the other way round
        // it would wipe them. The flag falls only once DeleteAll has returned, so a failed clear
        // is tried again.
        if (_waitingClear) {
            store.DeleteAll();
            _waitingClear = false;
        }
        // An entry leaves the map only after the store has taken it. If the third of five throws,
        // two are stored and three stay for the next attempt. They go in key order, not in the
        // order they were set.
        while (!_waiting.empty()) {
            auto it = _waiting.begin();
            if (!it->second)
                store.DeleteKey(it->first);
            else
                std::visit(
                    [&](const auto& v) {
                        using T = std::decay_t<decltype(v)>;
                        if constexpr (std::is_same_v<T, int>) store.SetInt(it->first, v);
                        else if constexpr (std::is_same_v<T, float>) store.SetFloat(it->first, v);
                        else if constexpr (std::is_same_v<T, bool>) store.SetBool(it->first, v);
                        else store.SetString(it->first, v);
                    },
                    *it->second);
            _waiting.erase(it);
        }
    } catch (const std::runtime_error& e) {
        // Once per spell of failures: a full disk would otherwise repeat it on
        // every change.
        if (!_failing)
            Engine::Log::Warning(
                "Save data could not be stored ({}); the game keeps the changes for this run and tries again with "
                "the next one",
                e.what());
        _failing = true;
        return false;
    }
    // Reported only when a spell of failures ends, so ordinary writes log nothing.
    if (_failing) Engine::Log::Info("Save data: the waiting changes are stored now");
    _failing = false;
    return true;
}

// Flush alone is not enough: a store that takes every write but is not persistent, or is read
// only, still gives false.
bool GlobalDataManager::Save() { return Flush() && Store().persistent() && !Store().readOnly(); }

void GlobalDataManager::SetFloat(const std::string& valueName, float value) {
    // The trace below is emitted even if the file refused the write, since later reads return the
    // new value all the same.
    Put(valueName, value);
    // The float's shortest decimal form, so 0.7f is traced as 0.7 rather than
    // as the double nearest to it.
    if (Engine::Trace::enabled())
        Engine::Trace::Emit("save", {{"key", valueName}, {"value", std::stod(fmt::format("{}", value))}});
}
void GlobalDataManager::SetInt(const std::string& valueName, int value) {
    Put(valueName, value);
    if (Engine::Trace::enabled()) Engine::Trace::Emit("save", {{"key", valueName}, {"value", value}});
}
void GlobalDataManager::SetBool(const std::string& valueName, bool value) {
    Put(valueName, value);
    if (Engine::Trace::enabled()) Engine::Trace::Emit("save", {{"key", valueName}, {"value", value}});
}
void GlobalDataManager::SetString(const std::string& valueName, const std::string& value) {
    Put(valueName, value);
    if (Engine::Trace::enabled()) Engine::Trace::Emit("save", {{"key", valueName}, {"value", value}});
}

// Shared body of the typed getters; `read` is the store's own getter, used only when nothing in
// memory overrides the file.
template <class T>
T GlobalDataManager::Get(const std::string& valueName, T (Engine::SaveStore::*read)(std::string_view) const) const {
    Engine::SaveStore& store = Store();
    if (auto* waiting = Waiting(valueName)) {
        if (!waiting->has_value()) throw Engine::SaveKeyNotFound(valueName);
        // The kind must match exactly, with no conversion: an int 1 still waiting makes GetFloat
        // throw invalid_argument.
        if (const T* v = std::get_if<T>(&**waiting)) return *v;
        throw std::invalid_argument("save data under key \"" + valueName + "\" is not a " + KindName<T>());
    }
    if (_waitingClear) throw Engine::SaveKeyNotFound(valueName);
    return (store.*read)(valueName);
}

float GlobalDataManager::GetFloat(const std::string& valueName) const {
    return Get<float>(valueName, &Engine::SaveStore::GetFloat);
}
int GlobalDataManager::GetInt(const std::string& valueName) const { return Get<int>(valueName, &Engine::SaveStore::GetInt); }
bool GlobalDataManager::GetBool(const std::string& valueName) const {
    return Get<bool>(valueName, &Engine::SaveStore::GetBool);
}
std::string GlobalDataManager::GetString(const std::string& valueName) const {
    return Get<std::string>(valueName, &Engine::SaveStore::GetString);
}

bool GlobalDataManager::TryGetFloat(const std::string& valueName, float& value) const {
    // Set first, so the caller has a defined value on the paths that return false without asking
    // the store.
    value = 0;
    Engine::SaveStore& store = Store();
    if (auto* waiting = Waiting(valueName)) {
        // A waiting value of another kind gives false even when the file still holds a float under
        // this key, because the waiting one is newer.
        const float* v = waiting->has_value() ? std::get_if<float>(&**waiting) : nullptr;
        if (v) value = *v;
        return v != nullptr;
    }
    return !_waitingClear && store.TryGetFloat(valueName, value);
}

void GlobalDataManager::SetFloatIfMissing(const std::string& valueName, float value) {
    float stored = 0;
    if (TryGetFloat(valueName, stored)) return;
    // No float was found, so a key that exists must hold another kind.
    if (HasKey(valueName))
        Engine::Log::Warning("Save data \"{}\" holds a value of another kind; its default is written", valueName);
    SetFloat(valueName, value);
}

void GlobalDataManager::SetFloatIfMissing(const std::string& valueName, float value, float min, float max) {
    float stored = 0;
    if (!TryGetFloat(valueName, stored)) {
        // Here the default is written as given, without clamping, so the caller must pass one that
        // already lies in the range.
        SetFloatIfMissing(valueName, value);
        return;
    }
    // Both bounds are allowed values. With a range of 0 to 1, a stored 1 is left alone, while 1.4
    // is clamped to 1 and written back.
    if (stored >= min && stored <= max) return;
    const float clamped = std::clamp(stored, min, max);
    Engine::Log::Warning("Save data \"{}\" holds {}, outside {} to {}; {} is written", valueName, stored, min, max,
                         clamped);
    SetFloat(valueName, clamped);
}

void GlobalDataManager::SetBoolIfMissing(const std::string& valueName, bool value) {
    Engine::SaveStore& store = Store();
    if (auto* waiting = Waiting(valueName); waiting && waiting->has_value() && std::holds_alternative<bool>(**waiting))
        return;
    // The file's type counts only when no waiting entry or clear overrides it.
    if (!Waiting(valueName) && !_waitingClear && store.TypeOf(valueName) == ValueType::Bool) return;
    if (HasKey(valueName))
        Engine::Log::Warning("Save data \"{}\" holds a value of another kind; its default is written", valueName);
    SetBool(valueName, value);
}

void GlobalDataManager::OnDestroy() {
    // The store is tested directly because Store() would throw if Setup() had never run.
    if (_store && (_waitingClear || !_waiting.empty())) Flush();
}

void GlobalDataManager::DeleteAllData() {
    Store();
    // Values set before the clear would be removed by it anyway; kept, they would be written back
    // after it.
    _waiting.clear();
    _waitingClear = true;
    Flush();
}

}  // namespace Quillmoor
