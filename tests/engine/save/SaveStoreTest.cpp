/*
 * Tests SaveStore against real SQLite files: typed values, durability, damaged files and failing
 * disks. Each test works in its own temporary directory and usually opens a second store on it, to
 * prove that a value is in the file and not just in the first store's memory. Opening a store is
 * what sets damaged files aside and logs problems, so a LogCapture or a disk fault has to be in
 * place before the store is constructed.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/save/SaveStore.h"
#include "support/FaultyDisk.h"

using Engine::LogCapture;
using Engine::LogLevel;
using Engine::SaveKeyNotFound;
using Engine::SaveStore;
using TestSupport::FaultyDisk;
namespace fs = std::filesystem;

namespace {

// Gives each test an empty directory and removes it afterwards with whatever the store left there.
class SaveStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vornik-save-XXXXXX").string();
        // mkdtemp creates the directory and writes its final name over the X's, so it needs a
        // writable buffer and the path is taken only afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path file() const { return dir / SaveStore::kFileName; }
    // Lists the database files that were set aside. Their -wal and -shm companions are skipped, so
    // the size of the result is the number of damaged databases.
    std::vector<fs::path> Damaged() const {
        std::vector<fs::path> out;
        for (auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().starts_with("save.db.damaged-") &&
                !e.path().filename().string().ends_with("-wal") && !e.path().filename().string().ends_with("-shm"))
                out.push_back(e.path());
        return out;
    }
    // Reads a file whole and unconverted, for comparison byte by byte. A file that can't be opened
    // gives an empty string.
    static std::string Bytes(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    fs::path dir;
};

TEST_F(SaveStoreTest, AMissingFileReadsAsAnEmptyStoreAndMissingKeysAreErrors) {
    // Neither directory level exists yet. The last check shows that the store makes them and its
    // file, though nothing was written.
    SaveStore store(dir / "not" / "yet");
    EXPECT_FALSE(store.HasKey("BgmVolume"));
    EXPECT_THROW(store.GetFloat("BgmVolume"), SaveKeyNotFound);
    EXPECT_THROW(store.GetInt("x"), SaveKeyNotFound);
    EXPECT_THROW(store.GetBool("x"), SaveKeyNotFound);
    EXPECT_THROW(store.GetString("x"), SaveKeyNotFound);
    float value = 5;
    EXPECT_FALSE(store.TryGetFloat("BgmVolume", value));
    EXPECT_TRUE(fs::exists(dir / "not" / "yet" / SaveStore::kFileName));
}

TEST_F(SaveStoreTest, TypedValuesSurviveReopeningAndKeysAndValuesAreNeverSql) {
    // Holds a quote and a statement of its own. Used both as key and as value, it would break the
    // write or drop the table if either were pasted into the SQL text.
    const std::string hostile = "x'); DROP TABLE entries; --";
    {
        // The inner scope closes this store, so the reads below come from what a new one finds on
        // disk.
        SaveStore store(dir);
        store.SetInt("min", INT_MIN);
        store.SetInt("max", INT_MAX);
        store.SetFloat("BgmVolume", 0.7f);
        store.SetFloat("tiny", 1e-30f);
        store.SetBool("isOpenSurvival", true);
        store.SetBool("off", false);
        store.SetString("name", "Rōshi \"老師\"\n");
        store.SetString(hostile, hostile);
        store.SetString("", "empty key");
    }
    SaveStore store(dir);
    EXPECT_EQ(store.GetInt("min"), INT_MIN);
    EXPECT_EQ(store.GetInt("max"), INT_MAX);
    // Compared exactly on purpose: storing a float must not change it, not even in its last digit.
    EXPECT_EQ(store.GetFloat("BgmVolume"), 0.7f);
    EXPECT_EQ(store.GetFloat("tiny"), 1e-30f);
    EXPECT_TRUE(store.GetBool("isOpenSurvival"));
    EXPECT_FALSE(store.GetBool("off"));
    EXPECT_EQ(store.GetString("name"), "Rōshi \"老師\"\n");
    EXPECT_EQ(store.GetString(hostile), hostile);
    EXPECT_EQ(store.GetString(""), "empty key");
    float value = 0;
    EXPECT_TRUE(store.TryGetFloat("BgmVolume", value));
    EXPECT_EQ(value, 0.7f);
}

TEST_F(SaveStoreTest, AWriteReplacesTheValueAndItsTypeWhichReadsAreCheckedAgainst) {
    SaveStore store(dir);
    store.SetInt("k", 3);
    store.SetInt("k", 4);
    EXPECT_EQ(store.GetInt("k"), 4);
    store.SetString("k", "four");
    EXPECT_EQ(store.TypeOf("k"), SaveStore::ValueType::String);
    // The key exists, so the error differs from the SaveKeyNotFound that a missing key gives.
    EXPECT_THROW(store.GetInt("k"), std::invalid_argument);
    float value = 9;
    EXPECT_FALSE(store.TryGetFloat("k", value));
    // A failed TryGet leaves the output alone, so callers can preset it with a default.
    EXPECT_EQ(value, 9);

    store.DeleteKey("k");
    EXPECT_FALSE(store.HasKey("k"));
    store.SetBool("a", true);
    store.SetBool("b", true);
    store.DeleteAll();
    EXPECT_FALSE(store.HasKey("a"));
    EXPECT_FALSE(store.HasKey("b"));
}

// A child process writes, reports through a pipe and is killed before any destructor can run. This
// shows that the data doesn't depend on closing the store; it covers the death of the process, not
// a loss of power.
TEST_F(SaveStoreTest, AWriteIsOnDiskWhenItReturnsEvenIfTheProcessIsKilledAtOnce) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        // Never closed: the kill below is the end of this process.
        auto* store = new SaveStore(dir);
        store->SetBool("isOpenSurvival", true);
        store->SetFloat("SeVolume", 0.25f);
        char done = 1;
        // _exit leaves without running the exit handlers and stream flushes copied from the test
        // process.
        if (write(ready[1], &done, 1) != 1) _exit(2);
        // Keeps the store open until the signal arrives; returning would let the child go on
        // running the test program.
        pause();
        _exit(0);
    }
    // With the parent's copy of the write end closed, the read below returns 0 if the child dies
    // early, where it would otherwise block for good.
    close(ready[1]);
    char done = 0;
    // The byte is sent after both writes have returned, so the kill can't come too soon.
    ASSERT_EQ(read(ready[0], &done, 1), 1);
    close(ready[0]);
    kill(child, SIGKILL);
    int status = 0;
    // Waits until the child is really gone, and with it its open database and locks, before the
    // file is opened again.
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));

    SaveStore store(dir);
    EXPECT_TRUE(store.GetBool("isOpenSurvival"));
    EXPECT_EQ(store.GetFloat("SeVolume"), 0.25f);
}

TEST_F(SaveStoreTest, AnotherConnectionSeesEachWriteAtOnceAndTheJournalIsWriteAhead) {
    SaveStore writer(dir);
    // Both stores stay open for the whole exchange, so neither may answer from values it read
    // earlier.
    SaveStore reader(dir);
    writer.SetInt("score", 350000);
    EXPECT_EQ(reader.GetInt("score"), 350000);
    reader.SetInt("score", 1);
    EXPECT_EQ(writer.GetInt("score"), 1);

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file().c_str(), &db), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    // Write-ahead mode is recorded in the database file itself, so a plain connection that sets
    // nothing can report it.
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &stmt, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "wal");
    // The text read above belongs to the statement, so the statement may be finalized only after
    // the comparison.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

// Fills 4096 bytes by a fixed formula, beginning 11, 48, 85, so every run sees the same file and
// it isn't a SQLite database.
void WriteGarbage(const fs::path& p) {
    std::ofstream out(p, std::ios::binary);
    for (int i = 0; i < 4096; ++i) out.put(static_cast<char>((i * 37 + 11) & 0xff));
}

// Makes a valid SQLite file that isn't a save file. A failed ASSERT leaves only this helper, not
// the test that called it.
void WriteForeignDatabase(const fs::path& p, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

TEST_F(SaveStoreTest, ADamagedFileIsKeptAsideLoggedAndReplacedByAnEmptyStore) {
    struct Case {
        const char* what;
        // A plain function pointer, which takes both the named function and the lambdas without
        // captures.
        void (*make)(const fs::path&);
    };
    const Case cases[] = {
        {"garbage bytes", WriteGarbage},
        {"another schema", [](const fs::path& p) { WriteForeignDatabase(p, "CREATE TABLE other(x); INSERT INTO other VALUES(1);"); }},
        {"other columns", [](const fs::path& p) { WriteForeignDatabase(p, "CREATE TABLE entries(key, value);"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir);
        fs::create_directories(dir);
        c.make(file());
        // Read before the store opens, since opening moves the file away.
        const std::string original = Bytes(file());
        {
            LogCapture log;
            SaveStore store(dir);
            EXPECT_FALSE(store.HasKey("BgmVolume"));
            store.SetFloat("BgmVolume", 0.5f);

            auto damaged = Damaged();
            ASSERT_EQ(damaged.size(), 1u);
            // The copy must match byte for byte: the store may not repair or alter what it sets
            // aside.
            EXPECT_EQ(Bytes(damaged[0]), original);
            ASSERT_EQ(log.Count(LogLevel::Error), 1);
            const std::string& text = log.entries().back().text;
            // The message has to name both the original path and the copy, so that a user can find
            // the old data.
            EXPECT_NE(text.find(file().string()), std::string::npos) << text;
            EXPECT_NE(text.find(damaged[0].string()), std::string::npos) << text;
        }
        // Opened after the first store has closed, to show that the replacement is a sound file on
        // disk.
        SaveStore reopened(dir);
        EXPECT_EQ(reopened.GetFloat("BgmVolume"), 0.5f);
    }
}

// Two damaged files in quick succession must get different names, or the second would overwrite
// the first copy.
TEST_F(SaveStoreTest, DamageTwiceInOneSecondKeepsBothCopies) {
    LogCapture log;
    for (int i = 0; i < 2; ++i) {
        // Overwrites the sound file left by the previous pass, whose store has been closed at the
        // end of that pass.
        WriteGarbage(file());
        SaveStore store(dir);
    }
    auto damaged = Damaged();
    EXPECT_EQ(damaged.size(), 2u);
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
}

// The source directory must come from the build as a string macro, so the tests find their data
// from any working directory.
const fs::path kCorpus = fs::path(VORNIK_SOURCE_DIR) / "tests" / "data" / "save";

TEST_F(SaveStoreTest, EveryKindOfDamagedFileInTheCorpusIsKeptAsideAndTheStoreStarts) {
    for (const char* name : {"garbage.db", "truncated.db", "header-only.db", "no-type-constraint.db",
                             "other-schema.db", "other-columns.db", "extra-table.db"}) {
        SCOPED_TRACE(name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::copy_file(kCorpus / name, file());
        const std::string original = Bytes(file());
        LogCapture log;
        {
            SaveStore store(dir);
            // The replacement has to be a real file, not the fallback in memory.
            EXPECT_TRUE(store.persistent());
            EXPECT_FALSE(store.HasKey("isOpenSurvival"));
            store.SetBool("isOpenSurvival", true);
        }
        auto damaged = Damaged();
        ASSERT_EQ(damaged.size(), 1u);
        EXPECT_EQ(Bytes(damaged[0]), original);
        EXPECT_EQ(log.Count(LogLevel::Error), 1);
        EXPECT_TRUE(SaveStore(dir).GetBool("isOpenSurvival"));
    }
}

// Here the file is in order and only single values are bad, so it is neither set aside nor logged.
// The trouble shows on reading the key in question.
TEST_F(SaveStoreTest, AValueOfTheWrongKindOrBeyondItsRangeIsPresentButUnreadable) {
    fs::copy_file(kCorpus / "wrong-kinds.db", file());
    LogCapture log;
    SaveStore store(dir);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    EXPECT_TRUE(Damaged().empty());
    struct Case {
        const char* key;
        SaveStore::ValueType type;
    };
    for (const Case& c : {Case{"BgmVolume", SaveStore::ValueType::Float}, Case{"SeVolume", SaveStore::ValueType::Float},
                          Case{"VoiceVolume", SaveStore::ValueType::Float},
                          Case{"isOpenSurvival", SaveStore::ValueType::Bool},
                          Case{"isPlayedEffectOpenSurvival", SaveStore::ValueType::Bool}}) {
        SCOPED_TRACE(c.key);
        EXPECT_TRUE(store.HasKey(c.key));
        // Present but without a usable type: HasKey and TypeOf differ on purpose, which tells a
        // bad value from a missing one.
        EXPECT_EQ(store.TypeOf(c.key), std::nullopt);
        if (c.type == SaveStore::ValueType::Float) {
            EXPECT_THROW(store.GetFloat(c.key), std::invalid_argument);
            float value = 3;
            EXPECT_FALSE(store.TryGetFloat(c.key, value));
            EXPECT_EQ(value, 3);
        } else {
            EXPECT_THROW(store.GetBool(c.key), std::invalid_argument);
        }
    }
    // Writing a sound value over an unreadable one mends the row.
    store.SetBool("isOpenSurvival", true);
    EXPECT_TRUE(store.GetBool("isOpenSurvival"));

    // Out of range for a float is beyond float, not beyond what a volume may be.
    fs::remove_all(dir);
    // The first store is still open. On POSIX systems it keeps its deleted files, while the new
    // store opens the fresh copy under the same name.
    fs::create_directories(dir);
    fs::copy_file(kCorpus / "out-of-range.db", file());
    SaveStore ranged(dir);
    // The store checks only what a float can hold; whether -5 makes sense as a volume is left to
    // the caller.
    EXPECT_EQ(ranged.GetFloat("BgmVolume"), -5.0f);
    EXPECT_EQ(ranged.GetFloat("VoiceVolume"), 1.5f);
    EXPECT_EQ(ranged.TypeOf("SeVolume"), std::nullopt);  // infinity
}

TEST_F(SaveStoreTest, AWriteOnAFullDiskThrowsNamingTheCauseAndChangesNothing) {
    // Declared before the store, so it is there when the store opens and is destroyed after it.
    FaultyDisk disk;
    SaveStore store(dir);
    store.SetFloat("BgmVolume", 0.5f);
    for (auto fault : {FaultyDisk::Fault::Full, FaultyDisk::Fault::IoError}) {
        disk.Set(fault);
        // A try block and not EXPECT_THROW, because the message has to be checked as well.
        try {
            store.SetFloat("BgmVolume", 0.9f);
            ADD_FAILURE() << "the write did not fail";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(fault == FaultyDisk::Fault::Full ? "the disk is full" : "an input/output error"), std::string::npos)
                << e.what();
        }
        EXPECT_THROW(store.DeleteAll(), std::runtime_error);
        // Read while the fault is still on: the failed write and the failed DeleteAll must both
        // have left the old value in place.
        EXPECT_EQ(store.GetFloat("BgmVolume"), 0.5f);
    }
    // The same store is used again, so a failed write may not leave it stuck in a broken state.
    disk.Set(FaultyDisk::Fault::None);
    store.SetFloat("BgmVolume", 0.9f);
    EXPECT_EQ(SaveStore(dir).GetFloat("BgmVolume"), 0.9f);
}

TEST_F(SaveStoreTest, AFileThatCannotBeWrittenIsReadAndWrittenAgainOnceItCanBe) {
    FaultyDisk disk;
    {
        // Writes the file while the disk still works, so the fault below meets an existing file
        // with data in it.
        SaveStore earlier(dir);
        earlier.SetBool("isOpenSurvival", true);
    }
    disk.Set(FaultyDisk::Fault::ReadOnly);
    LogCapture log;
    SaveStore store(dir);
    // Read-only and persistent at once: the values come from the real file, though it can't be
    // changed.
    EXPECT_TRUE(store.readOnly());
    EXPECT_TRUE(store.persistent());
    EXPECT_TRUE(store.GetBool("isOpenSurvival"));  // the unlock is not hidden by an empty fallback
    ASSERT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_NE(log.entries().back().text.find("read-only"), std::string::npos) << log.entries().back().text;
    EXPECT_TRUE(Damaged().empty());
    try {
        store.SetBool("isOpenSurvival", false);
        ADD_FAILURE() << "a read-only file took a write";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("read-only"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(store.GetBool("isOpenSurvival"));

    // The store isn't reopened. It has to find out by itself, on the next write, that the file can
    // be written again.
    disk.Set(FaultyDisk::Fault::None);
    store.SetBool("isOpenSurvival", false);
    EXPECT_FALSE(store.readOnly());
    EXPECT_FALSE(SaveStore(dir).GetBool("isOpenSurvival"));
}

// With no file to open, the store keeps its values in memory. Once the fault is gone, a later
// write has to bring the file into being with everything stored so far, not just the value being
// written.
TEST_F(SaveStoreTest, AStoreThatCouldNotMakeItsFileMakesItOnceThereIsRoomWithWhatTheRunStored) {
    for (auto fault : {FaultyDisk::Fault::Full, FaultyDisk::Fault::IoError, FaultyDisk::Fault::ReadOnly}) {
        SCOPED_TRACE(static_cast<int>(fault));
        fs::remove_all(dir);
        fs::create_directories(dir);
        FaultyDisk disk;
        disk.Set(fault);
        SaveStore store(dir);
        ASSERT_FALSE(store.persistent());
        store.SetBool("isOpenSurvival", true);
        store.SetString("name", "Taro");
        // A deletion made in memory has to count too: the key must not turn up in the file later.
        store.DeleteKey("name");
        store.SetFloat("BgmVolume", 0.25f);

        disk.Set(FaultyDisk::Fault::None);
        // This write moves the store from memory to disk, so it has to carry the unlock flag and
        // the volume along.
        store.SetInt("best", 9);
        EXPECT_TRUE(store.persistent());
        EXPECT_TRUE(store.GetBool("isOpenSurvival"));
        // Opened while the first store is still alive, so the values must be on disk already and
        // not wait for its destructor.
        SaveStore next(dir);
        EXPECT_TRUE(next.persistent());
        EXPECT_TRUE(next.GetBool("isOpenSurvival"));
        EXPECT_FALSE(next.HasKey("name"));
        EXPECT_EQ(next.GetFloat("BgmVolume"), 0.25f);
        EXPECT_EQ(next.GetInt("best"), 9);
    }
}

TEST_F(SaveStoreTest, AFileThatCouldNotBeReadIsNeverReplacedByWhatTheRunStoredInMemory) {
    // Only a file that holds nothing is made from memory: one that appeared
    // meanwhile, or a directory in its place, is left as it is.
    {
        FaultyDisk disk;
        disk.Set(FaultyDisk::Fault::ReadOnly);
        LogCapture log;
        SaveStore store(dir);
        ASSERT_FALSE(store.persistent());
        disk.Set(FaultyDisk::Fault::None);
        // Appears only after the store has fallen back to memory. The temporary stream is closed
        // at the end of this statement, so the text is on disk before the next write.
        std::ofstream(file()) << "another program's file";
        store.SetInt("best", 9);
        EXPECT_FALSE(store.persistent());
        // The value is kept for this run even though it can't go to the file.
        EXPECT_EQ(store.GetInt("best"), 9);
    }
    EXPECT_EQ(Bytes(file()), "another program's file");
    fs::remove(file());
    fs::create_directories(file());
    LogCapture log;
    SaveStore store(dir);
    store.SetInt("best", 9);
    EXPECT_FALSE(store.persistent());
    EXPECT_TRUE(fs::is_directory(file()));
}

// Whatever the cause, the store must open, log one error naming that cause and go on in memory.
// Nothing is set aside, since no damaged file was found.
TEST_F(SaveStoreTest, WhenNoFileCanBeUsedTheMessageGivesTheRealCause) {
    struct Case {
        const char* what;
        FaultyDisk::Fault fault;
        bool directoryInPlace;
        const char* cause;
    };
    const Case cases[] = {
        {"full disk, no file yet", FaultyDisk::Fault::Full, false, "disk is full"},
        {"read-only file system, no file yet", FaultyDisk::Fault::ReadOnly, false, "read-only"},
        {"I/O error, no file yet", FaultyDisk::Fault::IoError, false, "input/output error"},
        {"a directory in place of the file", FaultyDisk::Fault::None, true, "directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir);
        fs::create_directories(dir);
        // The inner directory makes the obstacle non-empty and shows afterwards that its contents
        // were left alone.
        if (c.directoryInPlace) fs::create_directories(file() / "inside");
        FaultyDisk disk;
        disk.Set(c.fault);
        LogCapture log;
        SaveStore store(dir);
        EXPECT_FALSE(store.persistent());
        ASSERT_EQ(log.Count(LogLevel::Error), 1);
        const std::string& text = log.entries().back().text;
        EXPECT_NE(text.find(c.cause), std::string::npos) << text;
        // A general complaint about access would hide the cause, so the message may not contain
        // one.
        EXPECT_EQ(text.find("no access"), std::string::npos) << text;
        // The run goes on, on data in memory.
        store.SetInt("k", 1);
        EXPECT_EQ(store.GetInt("k"), 1);
        EXPECT_TRUE(Damaged().empty());
        if (c.directoryInPlace) {
            EXPECT_TRUE(fs::is_directory(file() / "inside"));
        }
    }
}

// Puts an environment variable back at the end of the scope, including the case where it wasn't
// set at all, so that later tests see the original environment.
class EnvironmentGuard {
public:
    explicit EnvironmentGuard(const char* name) : _name(name) {
        // Copied into a string, because the pointer from getenv may not survive a later setenv.
        if (const char* v = std::getenv(name)) _old = v;
    }
    ~EnvironmentGuard() {
        if (_old)
            setenv(_name, _old->c_str(), 1);
        else
            unsetenv(_name);
    }

private:
    // Only the pointer is kept, so the name must outlive the guard, as a string literal does.
    const char* _name;
    std::optional<std::string> _old;
};

TEST_F(SaveStoreTest, TheDefaultDirectoryIsTheUsersDataDirectoryUnlessTheProgramChoseOne) {
    EnvironmentGuard xdg("XDG_DATA_HOME"), home("HOME");
    setenv("HOME", "/home/player", 1);
    setenv("XDG_DATA_HOME", "/data/xdg", 1);
    EXPECT_EQ(SaveStore::DefaultDirectory(), fs::path("/data/xdg/vornik"));
    // A relative path doesn't count as a data directory, so the result is the same as with the
    // variable unset: .local/share under HOME.
    setenv("XDG_DATA_HOME", "relative/dir", 1);
    EXPECT_EQ(SaveStore::DefaultDirectory(), fs::path("/home/player/.local/share/vornik"));
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(SaveStore::DefaultDirectory(), fs::path("/home/player/.local/share/vornik"));
    // The override is taken as it stands, with no subdirectory added, and wins over the
    // environment.
    SaveStore::SetDirectoryOverride(dir);
    EXPECT_EQ(SaveStore::DefaultDirectory(), dir);
    // An empty path removes the override. It is static and would otherwise carry over into later
    // tests in this process.
    SaveStore::SetDirectoryOverride({});
    EXPECT_EQ(SaveStore::DefaultDirectory(), fs::path("/home/player/.local/share/vornik"));
}

}  // namespace
