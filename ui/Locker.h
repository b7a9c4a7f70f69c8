#pragma once

namespace Quillmoor {

// A counted lock: several holders may lock at once without knowing about each
// other, and it opens only when every one of them has let go.
class Locker {
public:
    void Lock() { ++count; }
    // An unpaired Unlock is logged as an error; the count never goes below 0.
    void Unlock();

    bool IsLock() const { return count != 0; }
    bool IsUnlock() const { return count == 0; }
    int Count() const { return count; }

private:
    int count = 0;
};

}  // namespace Quillmoor
