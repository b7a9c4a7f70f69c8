#pragma once
#include <concepts>
#include <utility>

#include "engine/routine/RoutineWait.h"

namespace Engine {

// co_await WaitWhile(predicate): the negation of WaitUntil, with the same
// timing: asked at once, then in the Routines stage of every following frame;
// the routine resumes in the first check where the predicate is false.
template <class F>
    requires std::predicate<F&>
class WaitWhile {
public:
    explicit WaitWhile(F predicate) : _predicate(std::move(predicate)) {}
    bool IsReady() const { return !static_cast<bool>(_predicate()); }
    RoutineWait Describe() const {
        return {RoutineWait::Kind::Poll, 0.0f, &Poll, const_cast<WaitWhile*>(this)};
    }

private:
    static bool Poll(void* self) { return !static_cast<bool>(static_cast<WaitWhile*>(self)->_predicate()); }
    mutable F _predicate;
};

template <class F>
WaitWhile(F) -> WaitWhile<F>;

}  // namespace Engine
