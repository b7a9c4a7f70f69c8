/*
 * Passes typed reads and writes by key on to a save store that Setup opens. Each key/value call
 * reaches the store through Store(), which refuses to work before Setup. The setters also emit a
 * "save" trace event when tracing is on, and the IfMissing pair goes through those setters, so
 * written defaults are traced too.
 */
#include "core/GlobalDataManager.h"

#include <fmt/format.h>

#include <stdexcept>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Trace.h"

namespace Quillmoor {

void GlobalDataManager::Setup() { Setup(Engine::SaveStore::DefaultDirectory()); }

void GlobalDataManager::Setup(const std::filesystem::path& directory) {
    // A second call replaces the store, so a reference obtained from Store() must not be kept
    // across it.
    _store = std::make_unique<Engine::SaveStore>(directory);
}

Engine::SaveStore& GlobalDataManager::Store() const {
    // Turns a call made too early into a clear exception instead of a null dereference.
    if (!_store) throw std::logic_error("GlobalDataManager used before Setup()");
    return *_store;
}

bool GlobalDataManager::HasKey(const std::string& keyName) const { return Store().HasKey(keyName); }

void GlobalDataManager::SetFloat(const std::string& valueName, float value) {
    // The store is written before the event is emitted, so a write that throws leaves no save
    // event behind.
    Store().SetFloat(valueName, value);
    // The float's shortest decimal form, so 0.7f is traced as 0.7 rather than
    // as the double nearest to it.
    if (Engine::Trace::enabled())
        Engine::Trace::Emit("save", {{"key", valueName}, {"value", std::stod(fmt::format("{}", value))}});
}
void GlobalDataManager::SetInt(const std::string& valueName, int value) {
    Store().SetInt(valueName, value);
    if (Engine::Trace::enabled()) Engine::Trace::Emit("save", {{"key", valueName}, {"value", value}});
}
void GlobalDataManager::SetBool(const std::string& valueName, bool value) {
    Store().SetBool(valueName, value);
    if (Engine::Trace::enabled()) Engine::Trace::Emit("save", {{"key", valueName}, {"value", value}});
}
void GlobalDataManager::SetString(const std::string& valueName, const std::string& value) {
    Store().SetString(valueName, value);
    if (Engine::Trace::enabled()) Engine::Trace::Emit("save", {{"key", valueName}, {"value", value}});
}

float GlobalDataManager::GetFloat(const std::string& valueName) const { return Store().GetFloat(valueName); }
int GlobalDataManager::GetInt(const std::string& valueName) const { return Store().GetInt(valueName); }
bool GlobalDataManager::GetBool(const std::string& valueName) const { return Store().GetBool(valueName); }
std::string GlobalDataManager::GetString(const std::string& valueName) const { return Store().GetString(valueName); }

bool GlobalDataManager::TryGetFloat(const std::string& valueName, float& value) const {
    // Drops the caller's old number before the lookup, so that a false result comes with 0 and not
    // with a leftover.
    value = 0;
    return Store().TryGetFloat(valueName, value);
}

void GlobalDataManager::SetFloatIfMissing(const std::string& valueName, float value) {
    // A missing key gives an empty type, which passes both tests below and gets the default
    // without a warning. A stored float returns at once, even when it is 0. An int under the key
    // is reported and then overwritten.
    auto type = Store().TypeOf(valueName);
    if (type == Engine::SaveStore::ValueType::Float) return;
    if (type) Engine::Log::Warning("Save data \"{}\" holds a value of another type; its default is written", valueName);
    SetFloat(valueName, value);
}

void GlobalDataManager::SetBoolIfMissing(const std::string& valueName, bool value) {
    auto type = Store().TypeOf(valueName);
    if (type == Engine::SaveStore::ValueType::Bool) return;
    if (type) Engine::Log::Warning("Save data \"{}\" holds a value of another type; its default is written", valueName);
    SetBool(valueName, value);
}

// The defaults go with everything else, so Main::LoadData would throw until they are written
// again. The record held in _saveData stays in memory.
void GlobalDataManager::DeleteAllData() { Store().DeleteAll(); }

}  // namespace Quillmoor
