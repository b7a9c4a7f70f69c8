#pragma once
#include <concepts>
#include <filesystem>
#include <memory>
#include <string>

#include "core/ISaveData.h"
#include "core/SingletonBehaviour.h"
#include "engine/save/SaveStore.h"

namespace Quillmoor {

// The game's persistent key/value store: a thin layer over the save package in
// which every Set… is on disk when it returns and every Get… reads the file.
// Reading a missing key throws the package's Engine::SaveKeyNotFound; callers
// that may meet one ask HasKey first.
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

    // Every Set… has already written through; kept for callers that close a
    // group of writes with it.
    void Save() {}

    // Removes every key from the save file.
    void DeleteAllData();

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
    Engine::SaveStore& Store() const;

    std::unique_ptr<ISaveData> _saveData;
    std::unique_ptr<Engine::SaveStore> _store;
};

}  // namespace Quillmoor
