/*
 * Takes a non-blocking flock on a file in the folder and holds it for as long as the object keeps
 * the descriptor open.
 */
#include "board/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace Vornik::Board {

DataFolderLock::DataFolderLock(const std::string& folder) {
    const std::string path = folder + "/board.lock";
    _fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (_fd < 0) throw std::runtime_error("cannot open " + path + ": " + std::strerror(errno));
    if (flock(_fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved before close(), which may overwrite errno; EWOULDBLOCK then tells a lock held
        // elsewhere from other failures.
        const int error = errno;
        close(_fd);
        _fd = -1;
        if (error == EWOULDBLOCK)
            throw std::runtime_error("the data folder " + folder +
                                     " is in use by another vornik-board process; give each server its own --data "
                                     "folder, or use --postgres to run several on one store");
        throw std::runtime_error("cannot lock " + path + ": " + std::strerror(error));
    }
}

DataFolderLock::~DataFolderLock() {
    // Closing the descriptor gives up the lock; board.lock itself stays on disk.
    if (_fd >= 0) close(_fd);
}

}  // namespace Vornik::Board
