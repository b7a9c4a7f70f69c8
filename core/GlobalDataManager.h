#pragma once
#include <concepts>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "core/ISaveData.h"
#include "core/SingletonBehaviour.h"
#include "engine/save/SaveStore.h"

namespace Quillmoor {

// The game's persistent key/value store: a thin layer over the save package in
// which every Set… is on disk when it returns and every Get… reads the file.
// Reading a missing key throws the package's Engine::SaveKeyNotFound; callers
// that may meet one ask HasKey first.
//
// A write the file refuses (a full disk, a read-only file, an I/O error) does
// not stop the game: the value is kept in memory and read from there, one
// warning names the cause, and every later write (and Save) first tries again
// to store what is waiting. Save() tells whether everything is on disk.
class GlobalDataManager : public SingletonBehaviour<GlobalDataManager> {
    ENGINE_COMPONENT(GlobalDataManager, BehaviourBase)
public:
    // Opens the default save file (the package's default directory, which the
    // program may have overridden). Call once before anything else.
    void Setup();
    // The same in `directory`.
    void Setup(const std::filesystem::path& directory);

    bool HasKey(const std::string& keyName) const;

    void SetFloat(const std::string& valueName, float value);
    void SetInt(const std::string& valueName, int value);
    void SetBool(const std::string& valueName, bool value);
    void SetString(const std::string& valueName, const std::string& value);

    float GetFloat(const std::string& valueName) const;
    int GetInt(const std::string& valueName) const;
    bool GetBool(const std::string& valueName) const;
    std::string GetString(const std::string& valueName) const;

    // When the key holds a float: that value and true; otherwise 0 and false.
    bool TryGetFloat(const std::string& valueName, float& value) const;

    // Writes `value` unless the key holds a value of the same type. A value
    // of another type (a file written by something else, or edited by hand)
    // would make every later read throw, so it is replaced, with a warning.
    void SetFloatIfMissing(const std::string& valueName, float value);
    void SetBoolIfMissing(const std::string& valueName, bool value);
    // The same for a float that must lie in [min, max]: a stored value
    // outside is clamped into it and written back, with a warning.
    void SetFloatIfMissing(const std::string& valueName, float value, float min, float max);

    // Every Set… has already written through; this stores what a failed
    // write left waiting. True when every value set so far is in the save
    // file: false while a write waits for its retry, or when the save data
    // lives in memory for this run.
    bool Save();

    // Removes every key from the save file.
    void DeleteAllData();

    // A last try to store what still waits, as the game ends.
    void OnDestroy() override;

    template <class T>
        requires std::derived_from<T, ISaveData> && std::default_initializable<T>
    T* CreateOrLoadSaveData() {
        auto made = std::make_unique<T>();
        T* raw = made.get();
        _saveData = std::move(made);
        raw->Load();
        return raw;
    }

    template <class T> T* GetSaveData() const { return dynamic_cast<T*>(_saveData.get()); }

private:
    using Value = std::variant<int, float, bool, std::string>;
    Engine::SaveStore& Store() const;
    // The value waiting to be stored under `key` (nothing: deleted), when there is one.
    const std::optional<Value>* Waiting(const std::string& key) const;
    template <class T> T Get(const std::string& valueName, T (Engine::SaveStore::*read)(std::string_view) const) const;
    void Put(const std::string& valueName, Value value);
    bool Flush();

    std::unique_ptr<ISaveData> _saveData;
    std::unique_ptr<Engine::SaveStore> _store;
    // Writes the file refused, newest value per key, kept until a retry succeeds.
    std::map<std::string, std::optional<Value>> _waiting;
    bool _waitingClear = false;  // a DeleteAllData that failed comes first
    bool _failing = false;       // the last attempt failed (and was reported)
};

}  // namespace Quillmoor
