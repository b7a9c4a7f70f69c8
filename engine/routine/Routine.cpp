/*
 * Passes control between parent and child routines by symmetric transfer: awaiting a child resumes
 * it, and its end resumes the parent. Waits go on to the Routines scheduler, and frame memory
 * comes from the pool.
 */
#include "engine/routine/Routine.h"

#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/routine/RoutineFramePool.h"
#include "engine/routine/Routines.h"

namespace Engine {

std::coroutine_handle<> Routine::ChildAwaiter::await_suspend(std::coroutine_handle<> parent) noexcept {
    // Set before the child runs, because FinalAwaiter and unhandled_exception both read it.
    child.promise()._continuation = parent;
    return child;
}

void Routine::ChildAwaiter::await_resume() const {
    if (child && child.promise()._exception) std::rethrow_exception(child.promise()._exception);
}

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) const noexcept {
    // A child hands control straight back to its parent, in the same stage.
    if (std::coroutine_handle<> parent = h.promise()._continuation) return parent;
    // With no parent, control returns to the caller of resume(), and the frame stays suspended
    // until its owner destroys it.
    return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() noexcept {
    if (_continuation) {
        _exception = std::current_exception();
        return;
    }
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error("Routine stopped by an exception: {}", e.what());
    } catch (...) {
        Log::Error("Routine stopped by an exception");
    }
}

void* Routine::promise_type::operator new(std::size_t size) { return RoutineFramePool::Allocate(size); }

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
    // The size picks the free list: a 100-byte frame goes back to the 128-byte class.
    RoutineFramePool::Release(frame, size);
}

void Routine::Park(std::coroutine_handle<> leaf, const RoutineWait& wait) { Routines::Park(leaf, wait); }

}  // namespace Engine
