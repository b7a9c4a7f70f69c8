#include "engine/routine/Routines.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectTable.h"
#include "engine/core/Ref.h"
#include "engine/core/Time.h"

namespace Engine {

namespace {

struct Slot {
    std::coroutine_handle<> root;  // owned while live
    std::coroutine_handle<> leaf;  // the innermost routine of the chain, where it waits
    const Component* host = nullptr;
    ObjectId hostId{};
    std::uint32_t hostDeactivations = 0;  // the host's count when started: any later deactivation ends the routine
    RoutineWait wait{};
    std::int64_t frame = 0;  // frame the wait began in; for EndOfFrame, the frame it resumes in
    double elapsed = 0.0;
    std::uint32_t generation = 1;
    bool live = false;
    bool running = false;        // on the stack: its body or its predicate is executing
    bool stopRequested = false;  // stopped while running: destroy when it returns
    bool parked = false;         // suspended on a wait during the last resume
};

struct OrderEntry {
    std::uint32_t slot;
    std::uint32_t generation;
};

struct State {
    std::vector<Slot> slots;
    std::vector<std::uint32_t> free;
    // Live routines in start order; entries of ended routines are skipped and
    // dropped when no pass is walking the list.
    std::vector<OrderEntry> order;
    std::size_t count = 0;
    std::size_t ended = 0;  // entries of `order` whose routine has ended
    int current = -1;  // slot whose body is executing, for Park
    int passes = 0;    // Update/EndOfFrame passes on the stack
    std::int64_t endOfFrameRan = -1;
};

State& S() {
    static State s;
    return s;
}

bool IsCurrent(const State& st, std::uint32_t slot, std::uint32_t generation) {
    const Slot& s = st.slots[slot];
    return s.live && s.generation == generation;
}

// Float frame times that add up to a duration may fall short of it by a
// rounding error; such a wait counts as reached.
bool Reached(double elapsed, float seconds) { return elapsed >= seconds - 1e-6 * (1.0 + seconds); }

}  // namespace

bool RoutineHandle::IsRunning() const { return Routines::IsRunning(*this); }

RoutineHandle Routines::Start(Component* host, Routine routine) {
    if (!host) throw std::invalid_argument("Routines::Start: the host is null");
    if (!routine.valid() || routine.done()) return {};
    if (!IsAlive(host) || !host->gameObject() || !host->gameObject()->activeInHierarchy()) {
        Log::Warning("Routine not started: its host is destroyed or inactive");
        return {};
    }
    State& st = S();
    std::uint32_t i;
    if (!st.free.empty()) {
        i = st.free.back();
        st.free.pop_back();
    } else {
        i = static_cast<std::uint32_t>(st.slots.size());
        st.slots.emplace_back();
        // Finish pushes every slot back here; with room for all of them it never allocates.
        st.free.reserve(st.slots.capacity());
    }
    Slot& s = st.slots[i];
    s.root = s.leaf = routine.Release();
    s.host = host;
    s.hostId = host->id();
    s.hostDeactivations = host->deactivationCount();
    s.live = true;
    s.running = s.stopRequested = s.parked = false;
    ++st.count;
    const RoutineHandle handle{i, s.generation};
    st.order.push_back({i, s.generation});
    Resume(i);
    return handle;
}

void Routines::Stop(RoutineHandle handle) {
    State& st = S();
    if (handle.slot >= st.slots.size() || !IsCurrent(st, handle.slot, handle.generation)) return;
    Slot& s = st.slots[handle.slot];
    if (s.running)
        s.stopRequested = true;
    else
        Finish(handle.slot);
}

void Routines::StopAll(const Component* host) {
    if (!host) return;
    State& st = S();
    const ObjectId id = host->id();
    // Destructors run by Finish may start routines and grow the table; index it afresh.
    for (std::uint32_t i = 0; i < st.slots.size(); ++i) {
        Slot& s = st.slots[i];
        if (!s.live || s.host != host || s.hostId != id) continue;
        if (s.running)
            s.stopRequested = true;
        else
            Finish(i);
    }
}

bool Routines::IsRunning(RoutineHandle handle) {
    const State& st = S();
    return handle.slot < st.slots.size() && IsCurrent(st, handle.slot, handle.generation);
}

std::size_t Routines::Count() { return S().count; }

void Routines::Clear() {
    State& st = S();
    // Destructors may start new routines; keep going until none is left.
    for (bool again = true; again;) {
        again = false;
        for (std::uint32_t i = 0; i < st.slots.size(); ++i) {
            Slot& s = st.slots[i];
            if (!s.live) continue;
            if (s.running) {
                s.stopRequested = true;
            } else {
                Finish(i);
                again = true;
            }
        }
    }
    if (st.passes == 0) Compact();
    // Slots keep their generations, so handles from before stay finished.
    st.endOfFrameRan = -1;
}

void Routines::Park(std::coroutine_handle<> leaf, const RoutineWait& wait) {
    State& st = S();
    if (st.current < 0) return;  // only reachable from a routine body, which the scheduler runs
    Slot& s = st.slots[static_cast<std::uint32_t>(st.current)];
    const std::int64_t frame = Time::frameCount();
    s.leaf = leaf;
    s.wait = wait;
    s.elapsed = 0.0;
    s.parked = true;
    if (wait.kind == RoutineWait::Kind::EndOfFrame)
        s.frame = st.endOfFrameRan == frame ? frame + 1 : frame;
    else
        s.frame = frame;
}

void Routines::Resume(std::uint32_t i) {
    State& st = S();
    {
        Slot& s = st.slots[i];
        s.running = true;
        s.parked = false;
    }
    std::coroutine_handle<> leaf = st.slots[i].leaf;
    const int outer = st.current;
    st.current = static_cast<int>(i);
    leaf.resume();
    st.current = outer;
    // The body may have started routines and moved the table.
    Slot& s = st.slots[i];
    s.running = false;
    if (s.stopRequested || s.root.done() || !s.parked) Finish(i);
}

void Routines::Finish(std::uint32_t i) {
    State& st = S();
    Slot& s = st.slots[i];
    std::coroutine_handle<> root = s.root;
    const std::uint32_t next = s.generation + 1;
    s = Slot{};
    s.generation = next == 0 ? 1 : next;
    st.free.push_back(i);
    --st.count;
    ++st.ended;
    // Last, with the slot already free: the locals' destructors may do anything.
    if (root) root.destroy();
}

bool Routines::HostCanRun(std::uint32_t i) {
    const Slot& s = S().slots[i];
    if (!ObjectTable::IsAlive(s.hostId)) return false;
    if (s.host->deactivationCount() != s.hostDeactivations) return false;
    const GameObject* o = s.host->gameObject();
    return o && o->activeInHierarchy();
}

bool Routines::Poll(std::uint32_t i) {
    State& st = S();
    st.slots[i].running = true;  // a predicate that stops its own routine must not destroy itself
    bool ready = false;
    try {
        ready = st.slots[i].wait.poll(st.slots[i].wait.context);
    } catch (const std::exception& e) {
        Log::Error("Routine stopped by an exception in its wait: {}", e.what());
        st.slots[i].stopRequested = true;
    } catch (...) {
        Log::Error("Routine stopped by an exception in its wait");
        st.slots[i].stopRequested = true;
    }
    Slot& s = st.slots[i];
    s.running = false;
    if (s.stopRequested) {
        Finish(i);
        return false;
    }
    return ready;
}

void Routines::Update() {
    State& st = S();
    ++st.passes;
    const std::int64_t frame = Time::frameCount();
    const double dt = Time::deltaTime();
    const double unscaledDt = Time::unscaledDeltaTime();
    // Routines started during the pass are appended and visited too, but they
    // began their waits in this frame and are left for the next.
    for (std::size_t k = 0; k < st.order.size(); ++k) {
        const OrderEntry e = st.order[k];
        if (!IsCurrent(st, e.slot, e.generation) || st.slots[e.slot].running) continue;
        if (!HostCanRun(e.slot)) {
            Finish(e.slot);
            continue;
        }
        Slot& s = st.slots[e.slot];
        if (s.wait.kind == RoutineWait::Kind::EndOfFrame || s.frame >= frame) continue;
        bool ready = false;
        switch (s.wait.kind) {
            case RoutineWait::Kind::NextFrame:
                ready = true;
                break;
            case RoutineWait::Kind::Seconds:
                s.elapsed += dt;
                ready = Reached(s.elapsed, s.wait.seconds);
                break;
            case RoutineWait::Kind::RealtimeSeconds:
                s.elapsed += unscaledDt;
                ready = Reached(s.elapsed, s.wait.seconds);
                break;
            case RoutineWait::Kind::Poll:
                ready = Poll(e.slot);
                break;
            case RoutineWait::Kind::EndOfFrame:
                break;
        }
        if (!ready || !IsCurrent(st, e.slot, e.generation)) continue;
        // A predicate may have deactivated or destroyed the host.
        if (!HostCanRun(e.slot)) {
            Finish(e.slot);
            continue;
        }
        Resume(e.slot);
    }
    if (--st.passes == 0) Compact();
}

void Routines::EndOfFrame() {
    State& st = S();
    ++st.passes;
    const std::int64_t frame = Time::frameCount();
    st.endOfFrameRan = frame;
    for (std::size_t k = 0; k < st.order.size(); ++k) {
        const OrderEntry e = st.order[k];
        if (!IsCurrent(st, e.slot, e.generation) || st.slots[e.slot].running) continue;
        if (!HostCanRun(e.slot)) {
            Finish(e.slot);
            continue;
        }
        const Slot& s = st.slots[e.slot];
        if (s.wait.kind != RoutineWait::Kind::EndOfFrame || s.frame > frame) continue;
        Resume(e.slot);
    }
    if (--st.passes == 0) Compact();
}

void Routines::Compact() {
    State& st = S();
    if (st.ended == 0) return;
    st.ended = 0;
    std::erase_if(st.order, [&st](const OrderEntry& e) { return !IsCurrent(st, e.slot, e.generation); });
}

}  // namespace Engine
