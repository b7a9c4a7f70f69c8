/*
 * Puts itself in front of SQLite's default VFS and decides at each write, truncate, delete or open
 * whether to refuse or forward. Opening a file places a small header before the system's own file
 * object and hands SQLite a table of forwarding functions, which find the real file through that
 * header. The fault is read at call time, so a test can change it while a database is open. Create
 * the disk before opening databases and close them before it is destroyed.
 */
#pragma once
// A disk that fails on demand, for tests: an SQLite VFS over the system's own
// that, while a fault is set, refuses writes the way a full disk, a read-only
// file system or a failing device does (the same result codes and errno the
// system VFS would give). Everything else goes through to real files, so a
// test runs real SQLite over a real directory and only the failure is made.
#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace TestSupport {

class FaultyDisk {
public:
    // Full and IoError act on writes, truncates and deletes; ReadOnly also changes how files are
    // opened.
    enum class Fault { None, Full, ReadOnly, IoError };

    FaultyDisk() {
        // Makes sure SQLite's built-in VFSes are registered before the default one is looked up.
        sqlite3_initialize();
        _real = sqlite3_vfs_find(nullptr);
        if (!_real) throw std::runtime_error("no default SQLite VFS");
        // The copy keeps the system's other entry points, so only opening and deleting are
        // replaced below.
        _vfs = *_real;
        _vfs.zName = "faulty-disk";
        // SQLite allocates this many bytes for each file, so it must hold the header and the
        // system's file object behind it. With 8-byte pointers File takes 24 bytes, and the real
        // object starts at byte 24.
        _vfs.szOsFile = static_cast<int>(sizeof(File)) + _real->szOsFile;
        _vfs.pAppData = this;
        _vfs.xOpen = &Open;
        _vfs.xDelete = &Delete;
        Current() = this;
        // The 1 makes this the default VFS, so code that opens a database without naming a VFS
        // gets it too.
        sqlite3_vfs_register(&_vfs, 1);
    }
    // Registering the system VFS again with 1 restores it as the default. Open connections keep a
    // pointer to _vfs, so they must be closed by now.
    ~FaultyDisk() {
        sqlite3_vfs_unregister(&_vfs);
        sqlite3_vfs_register(_real, 1);
        Current() = nullptr;
    }
    // SQLite holds the address of _vfs and pAppData points back to this object, so a copy would
    // not be a registered disk.
    FaultyDisk(const FaultyDisk&) = delete;
    FaultyDisk& operator=(const FaultyDisk&) = delete;

    // Takes effect at the next call, also for files already open. The mode a file was opened with
    // does not change, though.
    void Set(Fault fault) { _fault = fault; }
    Fault fault() const { return _fault; }
    // Writes refused since the fault was set.
    int refused() const { return _refused; }

private:
    struct File {
        sqlite3_file base;
        sqlite3_file* real;
        bool readOnly;
    };

    // The file functions receive only an sqlite3_file, with no way to the VFS, so they reach the
    // fault through this pointer. It holds one disk, so only one should exist at a time.
    static FaultyDisk*& Current() {
        static FaultyDisk* current = nullptr;
        return current;
    }
    // The cast works because base is the first member of File, so both have the same address.
    static sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

    // The result a write gets now, SQLITE_OK when it may go through.
    static int Refuse() {
        FaultyDisk* disk = Current();
        if (!disk) return SQLITE_OK;
        switch (disk->_fault) {
            case Fault::None:
                return SQLITE_OK;
            case Fault::Full:
                ++disk->_refused;
                // Set errno along with the result code, for callers that ask for the system error
                // behind it.
                errno = ENOSPC;
                return SQLITE_FULL;
            case Fault::ReadOnly:
                ++disk->_refused;
                errno = EROFS;
                return SQLITE_IOERR_WRITE;
            case Fault::IoError:
                ++disk->_refused;
                errno = EIO;
                return SQLITE_IOERR_WRITE;
        }
        return SQLITE_OK;
    }

    static int Open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
        auto* disk = static_cast<FaultyDisk*>(vfs->pAppData);
        auto* f = reinterpret_cast<File*>(file);
        f->real = reinterpret_cast<sqlite3_file*>(f + 1);
        f->readOnly = false;
        // SQLite calls xClose only if pMethods is set, so the early return below must leave it
        // null.
        file->pMethods = nullptr;
        if (disk->_fault == Fault::ReadOnly && (flags & SQLITE_OPEN_READWRITE)) {
            // As the system VFS does on a read-only file system: an existing
            // file (the database or its write-ahead log) opens for reading, a
            // new one cannot be made.
            int exists = 0;
            // SQLite passes a null name for a temporary file; exists then stays 0 and the open is
            // refused like that of a new file.
            if (name) disk->_real->xAccess(disk->_real, name, SQLITE_ACCESS_EXISTS, &exists);
            if (!exists) {
                errno = EROFS;
                return SQLITE_CANTOPEN;
            }
            // Only the access bits change: read-write with create (2 | 4) becomes read-only (1),
            // while the bits for the kind of file stay as they were.
            flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
            f->readOnly = true;
        }
        // Forwarded calls pass _real and not vfs, because pAppData in the copy now points to this
        // class.
        int rc = disk->_real->xOpen(disk->_real, name, f->real, flags, outFlags);
        // Follows the real file even when opening failed: if the system set its methods, SQLite
        // must still call xClose, and that call has to reach the real file.
        if (f->real->pMethods) file->pMethods = &Methods();
        return rc;
    }
    static int Delete(sqlite3_vfs* vfs, const char* name, int syncDir) {
        auto* disk = static_cast<FaultyDisk*>(vfs->pAppData);
        // SQLITE_FULL is turned into a delete error; the other faults keep the code Refuse gave.
        if (int rc = Refuse()) return rc == SQLITE_FULL ? SQLITE_IOERR_DELETE : rc;
        return disk->_real->xDelete(disk->_real, name, syncDir);
    }

    static const sqlite3_io_methods& Methods() {
        // Built once and shared by all files. The lambdas capture nothing, which lets them convert
        // to the plain function pointers SQLite expects.
        static const sqlite3_io_methods methods = [] {
            sqlite3_io_methods m{};
            // Version 3 tells SQLite that the shared-memory functions (from version 2) and xFetch
            // and xUnfetch (from version 3) are present.
            m.iVersion = 3;
            m.xClose = [](sqlite3_file* f) {
                int rc = Real(f)->pMethods->xClose(Real(f));
                return rc;
            };
            m.xRead = [](sqlite3_file* f, void* p, int n, sqlite3_int64 at) {
                return Real(f)->pMethods->xRead(Real(f), p, n, at);
            };
            m.xWrite = [](sqlite3_file* f, const void* p, int n, sqlite3_int64 at) {
                // A refused write returns before the real file is touched, so no part of the data
                // reaches the disk.
                if (int rc = Refuse()) return rc;
                return Real(f)->pMethods->xWrite(Real(f), p, n, at);
            };
            m.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
                // A full disk keeps its own code here; the other faults are reported as a truncate
                // error instead of a write error.
                if (int rc = Refuse()) return rc == SQLITE_FULL ? SQLITE_FULL : SQLITE_IOERR_TRUNCATE;
                return Real(f)->pMethods->xTruncate(Real(f), size);
            };
            // Syncing is forwarded even while a fault is set, so the fault shows at the write,
            // truncate or delete.
            m.xSync = [](sqlite3_file* f, int flags) { return Real(f)->pMethods->xSync(Real(f), flags); };
            m.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) {
                return Real(f)->pMethods->xFileSize(Real(f), size);
            };
            m.xLock = [](sqlite3_file* f, int level) { return Real(f)->pMethods->xLock(Real(f), level); };
            m.xUnlock = [](sqlite3_file* f, int level) { return Real(f)->pMethods->xUnlock(Real(f), level); };
            m.xCheckReservedLock = [](sqlite3_file* f, int* out) {
                return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
            };
            m.xFileControl = [](sqlite3_file* f, int op, void* arg) {
                return Real(f)->pMethods->xFileControl(Real(f), op, arg);
            };
            m.xSectorSize = [](sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); };
            m.xDeviceCharacteristics = [](sqlite3_file* f) {
                return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
            };
            // The shared-memory calls serve the index of the write-ahead log and pass through
            // without asking Refuse.
            m.xShmMap = [](sqlite3_file* f, int page, int size, int extend, void volatile** out) {
                return Real(f)->pMethods->xShmMap(Real(f), page, size, extend, out);
            };
            m.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
                return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
            };
            m.xShmBarrier = [](sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); };
            m.xShmUnmap = [](sqlite3_file* f, int deleteFlag) {
                return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag);
            };
            m.xFetch = [](sqlite3_file* f, sqlite3_int64 at, int n, void** out) {
                return Real(f)->pMethods->xFetch(Real(f), at, n, out);
            };
            m.xUnfetch = [](sqlite3_file* f, sqlite3_int64 at, void* p) {
                return Real(f)->pMethods->xUnfetch(Real(f), at, p);
            };
            return m;
        }();
        return methods;
    }

    sqlite3_vfs* _real = nullptr;
    // Registered by address, so it must stay in place until the destructor unregisters it.
    sqlite3_vfs _vfs{};
    Fault _fault = Fault::None;
    int _refused = 0;
};

}  // namespace TestSupport
