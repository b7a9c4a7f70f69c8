#pragma once
#include <concepts>
#include <utility>

#include "engine/routine/RoutineWait.h"

namespace Engine {

// co_await WaitUntil(predicate): the predicate is asked at once; if it is
// true the routine goes on without suspending. Otherwise it is asked again in
// the Routines stage of every following frame, and the routine resumes in the
// first one where it is true.
//
// The predicate is stored by value inside the awaitable, which lives in the
// routine's frame while it waits: any callable works (a lambda, a function
// pointer, a std::function) and waiting allocates nothing beyond the frame
// itself. A std::function argument costs whatever it allocated when it was made.
//
// GCC 12 mishandles an awaited temporary whose predicate captures something
// with a destructor (a std::shared_ptr): the routine crashes on resume. Capture
// raw pointers or references to state that outlives the wait, or name the
// awaitable as a local first.
template <class F>
    requires std::predicate<F&>
class WaitUntil {
public:
    explicit WaitUntil(F predicate) : _predicate(std::move(predicate)) {}
    bool IsReady() const { return static_cast<bool>(_predicate()); }
    RoutineWait Describe() const {
        return {RoutineWait::Kind::Poll, 0.0f, &Poll, const_cast<WaitUntil*>(this)};
    }

private:
    static bool Poll(void* self) { return static_cast<bool>(static_cast<WaitUntil*>(self)->_predicate()); }
    mutable F _predicate;
};

template <class F>
WaitUntil(F) -> WaitUntil<F>;

}  // namespace Engine
