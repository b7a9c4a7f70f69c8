#pragma once
#include "engine/routine/CoroutineSupport.h"
#include <cstddef>
#include <cstdint>

#include "engine/routine/EndOfFrame.h"
#include "engine/routine/NextFrame.h"
#include "engine/routine/Routine.h"
#include "engine/routine/RoutineHandle.h"
#include "engine/routine/RoutineWait.h"
#include "engine/routine/WaitFor.h"
#include "engine/routine/WaitForSeconds.h"
#include "engine/routine/WaitForSecondsRealtime.h"
#include "engine/routine/WaitUntil.h"
#include "engine/routine/WaitWhile.h"

namespace Engine {

class Component;

// The scheduler of resumable routines. Every routine runs on a host
// component; the world calls Update in its Routines stage and EndOfFrame in
// its EndOfFrame stage, so routines advance whenever World::Step runs.
//
// Timing, exactly (frame N is the frame in which the routine suspended;
// "between frames" counts as the frame before the next Step):
//   Start              runs the body at once, inside the call, up to its first
//                      suspension (it may also end there).
//   NextFrame          the Routines stage of frame N+1.
//   WaitForSeconds(s)  the first Routines stage from frame N+1 on at which the
//                      Time::deltaTime of frames N+1, N+2, ... adds up to s;
//                      with a fixed step of dt that is frame N + ceil(s / dt)
//                      (at least N+1). Rounding of float frame times below a
//                      microsecond per second of wait is ignored, so six frames
//                      of 0.1 s do reach 0.6 s.
//   WaitForSecondsRealtime(s)  the same with Time::unscaledDeltaTime.
//   WaitUntil / WaitWhile / WaitFor / WaitForTween
//                      checked at once: if already satisfied, the routine goes
//                      on without suspending. Otherwise checked in the Routines
//                      stage of frames N+1, N+2, ... and resumed in the first
//                      where it holds.
//   EndOfFrame         the EndOfFrame stage of frame N; if it was awaited
//                      during or after that stage, or between frames, the
//                      EndOfFrame stage of the next frame.
//   co_await child     the child runs at once; the parent resumes in the stage
//                      and frame in which the child ends.
// So within a frame: Update hooks, then routines waiting on frames, time and
// conditions, then tweens, LateUpdate and AfterUpdates hooks, then routines
// waiting for the end of the frame. Within one stage, routines resume in the
// order they were started. Stage hooks added with World::AddStageHook for the
// Routines or EndOfFrame stage run after the routines of that stage.
//
// Hosts. A routine ends for good, without resuming (its frame is destroyed,
// its locals' destructors run), when:
//   - its host component has been deleted, or its host's scene object is not
//     active in hierarchy. Both are checked for every routine in each Routines
//     and EndOfFrame stage and again just before it resumes; deactivation is
//     final, the routine does not come back when the object is reactivated.
//     (An object deactivated and reactivated again between two such checks is
//     not noticed.) Disabling a Behaviour does not stop its routines;
//   - it is stopped with Stop or StopAll. A routine stopped while it is
//     running (it stops itself or its host's routines) runs on to its next
//     suspension and is destroyed there.
// Locals of a routine are destroyed after their host may already be gone:
// their destructors must not use the host.
//
// Starting a routine on a host that has been deleted or is inactive does not
// run it (a warning is logged); a null host is std::invalid_argument. Routines
// may be started, stopped and awaited from inside routines and predicates.
//
// Cost. Resuming and waiting allocate nothing. A routine's frame is allocated
// from RoutineFramePool when the routine function is called, so after warm-up
// starting a routine allocates nothing either (the scheduler's slot tables grow
// only to the busiest moment so far). Main thread only.
class Routines {
public:
    static RoutineHandle Start(Component* host, Routine routine);
    static void Stop(RoutineHandle handle);
    static void StopAll(const Component* host);
    static bool IsRunning(RoutineHandle handle);
    // Routines started and not yet ended or stopped.
    static std::size_t Count();
    // Stops every routine (for world resets and shutdown).
    static void Clear();

    // Called by the world, once per frame each.
    static void Update();
    static void EndOfFrame();

private:
    friend class Routine;
    static void Park(std::coroutine_handle<> leaf, const RoutineWait& wait);
    static void Resume(std::uint32_t slot);
    static void Finish(std::uint32_t slot);
    static bool HostCanRun(std::uint32_t slot);
    static bool Poll(std::uint32_t slot);
    static void Compact();
};

}  // namespace Engine
