#pragma once
#include "engine/routine/CoroutineSupport.h"
#include <cstddef>
#include <exception>
#include <type_traits>
#include <utility>

#include "engine/routine/RoutineWait.h"

namespace Engine {

// The return type of a resumable routine: a coroutine that yields nothing and
// ends with `co_return;` (or by running off its end).
//
//     Routine FadeAndEnter(float seconds) {
//         co_await WaitForSeconds(seconds);
//         co_await NextFrame();
//     }
//     Routines::Start(this, FadeAndEnter(0.5f));
//
// Calling the function only builds the routine's frame; nothing of the body
// runs until Routines::Start (which runs it at once up to its first wait) or
// until another routine co_awaits it. Awaiting a child routine runs the child
// at once, and the parent goes on in the same stage of the same frame in which
// the child ends. An exception escaping a child is rethrown in the parent at
// the co_await; one escaping a started routine is logged as an error and ends
// that routine.
//
// Only the routine awaitables (RoutineAwaitable) and Routine itself can be
// co_awaited; anything else is a compile error, because the scheduler would
// not know when to resume it.
//
// Frames come from RoutineFramePool. A routine that is a lambda must not
// capture anything: the lambda object is gone long before the routine ends.
// Pass what it needs as parameters (they are copied into the frame).
//
// A Routine owns its frame until it is started or awaited: one that is
// dropped unstarted is destroyed without running.
class [[nodiscard]] Routine {
public:
    class promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    // Suspends the parent while a child routine runs; resumes it when the child ends.
    struct ChildAwaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
#ifdef __EMSCRIPTEN__
        // Without wasm tail calls (which older phone browsers cannot load) a
        // returned handle cannot hand control over: the child runs inline.
        bool await_suspend(std::coroutine_handle<> parent) noexcept;
#else
        std::coroutine_handle<> await_suspend(std::coroutine_handle<> parent) noexcept;
#endif
        void await_resume() const;
    };

    // Hands a wait to the scheduler.
    template <class A>
    struct WaitAwaiter {
        A* wait;
        bool await_ready() const { return static_cast<bool>(wait->IsReady()); }
        void await_suspend(std::coroutine_handle<> h) const { Park(h, wait->Describe()); }
        void await_resume() const noexcept {}
    };

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
#ifdef __EMSCRIPTEN__
        void await_suspend(Handle h) const noexcept;
#else
        std::coroutine_handle<> await_suspend(Handle h) const noexcept;
#endif
        void await_resume() const noexcept {}
    };

    class promise_type {
    public:
        Routine get_return_object() noexcept { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() const noexcept { return {}; }
        FinalAwaiter final_suspend() const noexcept { return {}; }
        void return_void() const noexcept {}
        void unhandled_exception() noexcept;

        template <class A>
            requires RoutineAwaitable<std::remove_cvref_t<A>>
        WaitAwaiter<std::remove_reference_t<A>> await_transform(A&& wait) const noexcept {
            // The awaitable is a temporary of the co_await expression or a local
            // of the routine: either way it outlives the suspension.
            return {&wait};
        }
        ChildAwaiter await_transform(Routine&& child) const noexcept { return {child._handle}; }
        ChildAwaiter await_transform(Routine& child) const noexcept { return {child._handle}; }

        static void* operator new(std::size_t size);
        static void operator delete(void* frame, std::size_t size) noexcept;

    private:
        friend class Routine;
        std::coroutine_handle<> _continuation;  // the awaiting parent, if any
        std::exception_ptr _exception;          // kept for the parent to rethrow
#ifdef __EMSCRIPTEN__
        bool _runningInline = false;  // started by the parent's co_await, still in that call
#endif
    };

    Routine() = default;
    Routine(Routine&& other) noexcept : _handle(std::exchange(other._handle, nullptr)) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (_handle) _handle.destroy();
            _handle = std::exchange(other._handle, nullptr);
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (_handle) _handle.destroy();
    }

    // False once started (the scheduler owns it then) or moved from.
    bool valid() const { return static_cast<bool>(_handle); }
    bool done() const { return _handle && _handle.done(); }

    // Gives up ownership of the frame; the scheduler takes it in Routines::Start.
    Handle Release() noexcept { return std::exchange(_handle, nullptr); }

private:
    explicit Routine(Handle h) noexcept : _handle(h) {}
    static void Park(std::coroutine_handle<> leaf, const RoutineWait& wait);

    Handle _handle;
};

}  // namespace Engine
