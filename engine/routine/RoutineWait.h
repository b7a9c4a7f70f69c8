#pragma once
#include <concepts>
#include <cstdint>

namespace Engine {

// What a suspended routine is waiting for, as the scheduler stores it. Every
// awaitable of a routine describes itself with one of these; anything it needs
// to poll (a predicate, an operation, a tween handle) stays in the awaitable,
// which lives in the routine's frame for as long as the routine waits, so
// waiting never copies or allocates.
struct RoutineWait {
    enum class Kind : std::uint8_t {
        NextFrame,        // the Routines stage of the next frame
        Seconds,          // scaled seconds, counted in the Routines stage
        RealtimeSeconds,  // unscaled seconds, counted in the Routines stage
        Poll,             // `poll(context)` true, checked in the Routines stage
        EndOfFrame,       // the EndOfFrame stage
    };

    Kind kind = Kind::NextFrame;
    float seconds = 0.0f;
    bool (*poll)(void* context) = nullptr;
    void* context = nullptr;
};

// The awaitables a routine may co_await (besides another Routine): IsReady()
// is asked once when the routine reaches the co_await and lets it go on
// without suspending; otherwise Describe() says when to resume it.
template <class A>
concept RoutineAwaitable = requires(const A& a) {
    { a.IsReady() } -> std::convertible_to<bool>;
    { a.Describe() } -> std::same_as<RoutineWait>;
};

}  // namespace Engine
