#pragma once
#include <utility>

#include "engine/core/AsyncOperation.h"
#include "engine/routine/RoutineWait.h"

namespace Engine {

// co_await WaitFor(operation): goes on at once if the operation is already
// done (or null: there is nothing to wait for); otherwise resumes in the first
// Routines stage of a following frame at which isDone() is true. Operations
// finish in the Begin stage, so one that finishes in frame N resumes its
// routine in frame N's Routines stage.
class WaitFor {
public:
    explicit WaitFor(AsyncOperationPtr operation) : _operation(std::move(operation)) {}
    bool IsReady() const { return !_operation || _operation->isDone(); }
    RoutineWait Describe() const { return {RoutineWait::Kind::Poll, 0.0f, &Poll, const_cast<WaitFor*>(this)}; }

private:
    static bool Poll(void* self) { return static_cast<WaitFor*>(self)->IsReady(); }
    AsyncOperationPtr _operation;
};

}  // namespace Engine
