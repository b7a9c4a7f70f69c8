#pragma once
// Counts the heap allocations made on the calling thread while a
// CountAllocations is alive: malloc, calloc, realloc, the aligned ones and
// operator new, whoever calls them (support/AllocatorReplacement.h). Include
// in exactly one source file of a test program.
#include "support/AllocatorReplacement.h"

namespace TestAlloc {

// Whose allocations count: every one, or all but those the GL driver makes
// inside its own calls (Mesa allocates in some draws and uploads; the
// program's own code must not).
enum class Counted { All, ExceptDriver };

struct Counter {
    long* count = nullptr;
    Counted counted = Counted::All;
};
inline thread_local Counter counter;

// Counts this thread's allocations from construction to destruction.
class CountAllocations {
public:
    explicit CountAllocations(Counted counted = Counted::All) : _previous(counter) {
        if (counted == Counted::ExceptDriver) AllocatorReplacement::ReadDriverRanges();
        counter = {&_count, counted};
    }
    ~CountAllocations() { counter = _previous; }
    CountAllocations(const CountAllocations&) = delete;
    CountAllocations& operator=(const CountAllocations&) = delete;
    long count() const { return _count; }

private:
    long _count = 0;
    Counter _previous;
};
}  // namespace TestAlloc

void AllocatorReplacement::Note(void* caller) {
    const TestAlloc::Counter& c = TestAlloc::counter;
    if (!c.count) return;
    if (c.counted == TestAlloc::Counted::ExceptDriver && AllocatorReplacement::InDriver(caller)) return;
    ++*c.count;
}
