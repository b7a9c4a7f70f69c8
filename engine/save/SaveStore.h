#pragma once
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/save/SqliteFile.h"

namespace Engine {

// Reading a key that the store does not hold.
class SaveKeyNotFound : public std::out_of_range {
public:
    explicit SaveKeyNotFound(const std::string& key);
    const std::string& key() const { return _key; }

private:
    std::string _key;
};

// Typed values (int, float, bool, string) under string keys in one SQLite file,
// "save.db" in the save directory. Every Set… is durable when it returns: each
// write is its own transaction on a WAL journal with full sync, so killing the
// process right after it loses nothing.
//
// A missing file reads as an empty store. A file that is not a save database
// (not SQLite at all, or another schema) is moved aside under a new name, never
// deleted, logged as an error naming both paths, and the store starts empty.
// A file that cannot be written is read (see SqliteFile): writes then throw
// std::runtime_error naming the cause, as any failed write does.
//
// A row whose value is not of its type's kind (text under "int", 2 under
// "bool", a float beyond float range, an unknown type name) is present
// (HasKey) but unreadable: TypeOf gives nothing and the Get… throw.
class SaveStore {
public:
    enum class ValueType { Int, Float, Bool, String };

    // Opens (creating when needed) the save file in `directory`.
    explicit SaveStore(const std::filesystem::path& directory);
    ~SaveStore();
    SaveStore(const SaveStore&) = delete;
    SaveStore& operator=(const SaveStore&) = delete;

    // The program's choice when it made one (SetDirectoryOverride), otherwise
    // "vornik" under the user's data directory ($XDG_DATA_HOME, or
    // ~/.local/share when that is unset or not absolute).
    static std::filesystem::path DefaultDirectory();
    // Empty path: back to the user's data directory.
    static void SetDirectoryOverride(std::filesystem::path directory);

    static constexpr std::string_view kFileName = "save.db";
    const std::filesystem::path& path() const { return _file.path(); }
    // False when the data lives in memory for this run.
    bool persistent() const { return _file.persistent(); }
    // True while the file can only be read.
    bool readOnly() const { return _file.readOnly(); }

    bool HasKey(std::string_view key) const;
    // The type of a readable value; nothing for a missing or unreadable one.
    std::optional<ValueType> TypeOf(std::string_view key) const;

    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetBool(std::string_view key, bool value);
    void SetString(std::string_view key, std::string_view value);

    // Throw SaveKeyNotFound for a missing key and std::invalid_argument when
    // the key holds another type.
    int GetInt(std::string_view key) const;
    float GetFloat(std::string_view key) const;
    bool GetBool(std::string_view key) const;
    std::string GetString(std::string_view key) const;

    // False (and nothing read) when the key is missing or holds another type.
    bool TryGetFloat(std::string_view key, float& value) const;

    void DeleteKey(std::string_view key);
    void DeleteAll();

private:
    struct Stored;
    void Write(std::string_view key, ValueType type, const void* value);
    std::optional<Stored> Read(std::string_view key) const;
    Stored ReadTyped(std::string_view key, ValueType type) const;

    SqliteFile _file;
};

}  // namespace Engine
