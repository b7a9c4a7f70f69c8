// Exclusive use of an embedded store's data folder by one server process.
#pragma once

#include <string>

namespace Vornik::Board {

// The embedded store answers board reads from a listing held in this
// process's memory, kept in step with its own writes only. A second process
// on the same folder would serve ranks that miss the first one's writes, so
// the folder is locked for the process's lifetime (an advisory lock on
// DIR/board.lock, released by the kernel however the process ends, kill -9
// included: no stale lock to clear by hand).
class DataFolderLock {
public:
    // Throws std::runtime_error naming the folder when another process holds it.
    explicit DataFolderLock(const std::string& folder);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

private:
    int _fd = -1;
};

}  // namespace Vornik::Board
