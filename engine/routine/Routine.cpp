#include "engine/routine/Routine.h"

#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/routine/RoutineFramePool.h"
#include "engine/routine/Routines.h"

namespace Engine {

#ifdef __EMSCRIPTEN__
bool Routine::ChildAwaiter::await_suspend(std::coroutine_handle<> parent) noexcept {
    child.promise()._continuation = parent;
    child.promise()._runningInline = true;
    child.resume();
    // A child that ended already lets the parent go on at once; one that
    // waits resumes the parent from its final suspension.
    if (child.done()) return false;
    child.promise()._runningInline = false;
    return true;
}
#else
std::coroutine_handle<> Routine::ChildAwaiter::await_suspend(std::coroutine_handle<> parent) noexcept {
    child.promise()._continuation = parent;
    return child;
}
#endif

void Routine::ChildAwaiter::await_resume() const {
    if (child && child.promise()._exception) std::rethrow_exception(child.promise()._exception);
}

#ifdef __EMSCRIPTEN__
void Routine::FinalAwaiter::await_suspend(Handle h) const noexcept {
    // A child that ended inside the parent's co_await returns there; a later
    // ending resumes the parent here, in the same stage. The parent may
    // destroy this frame meanwhile: nothing of it is touched afterwards.
    std::coroutine_handle<> parent = h.promise()._continuation;
    if (parent && !h.promise()._runningInline) parent.resume();
}
#else
std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) const noexcept {
    // A child hands control straight back to its parent, in the same stage.
    if (std::coroutine_handle<> parent = h.promise()._continuation) return parent;
    return std::noop_coroutine();
}
#endif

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
