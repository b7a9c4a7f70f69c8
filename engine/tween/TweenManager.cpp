#include "engine/tween/TweenManager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "engine/core/ObjectTable.h"
#include "engine/core/Time.h"

namespace Engine {

namespace {

// A step that lands this close to the end counts as the end. Frame times are
// floats summed in double: without it, three 0.1 s frames would leave a 0.3 s
// tween a hair short of its end and cost it a whole extra frame.
constexpr double kEndEpsilon = 1e-5;

// The negated comparison also rejects NaN, which fails every ordered comparison; infinity passes
// it and needs its own test.
void CheckSeconds(float seconds, const char* what) {
    if (!(seconds >= 0.0f) || std::isinf(seconds)) throw std::invalid_argument(what);
}

// One unsigned comparison covers both ends of the range, because a negative value turns into a
// very large one. It relies on InOutBounce having the highest value in the enum.
bool ValidEase(Ease ease) { return static_cast<unsigned>(ease) <= static_cast<unsigned>(Ease::InOutBounce); }

}  // namespace

// Brackets every call that may run user callbacks. Slots that die inside are
// released only when the outermost one returns, so no caller further up the
// stack can find its slot reused under it.
class TweenManager::Scope {
public:
    explicit Scope(TweenManager& m) : _m(m) { ++_m._depth; }
    ~Scope() {
        if (--_m._depth == 0) _m.Flush();
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    TweenManager& _m;
};

TweenManager& TweenManager::Get() {
    static TweenManager manager;
    return manager;
}

TweenManager::TweenManager() : _lastUpdateFrame(Time::frameCount()) {
    _spareEntries.reserve(256);
    // The slot lists, long enough for a page of tweens: a game's first
    // seconds of play have more alive at once than its title did, and grew
    // them in those frames.
    _free.reserve(kPageSize);
    _pending.reserve(kPageSize);
    _active.reserve(kPageSize);
    // Step lists made ahead: a sequence started while more are alive than
    // ever before (the bonus's banner, in the middle of a game) takes one of
    // these instead of making its first list in a frame of play.
    _spareEntries.resize(kSparesAhead);
    for (auto& entries : _spareEntries) entries.reserve(kEntriesAtOnce);
}

TweenManager::~TweenManager() {
    // No callbacks at shutdown; only the payloads' own destructors.
    for (std::uint32_t i = 0; i < _slotCount; ++i)
        if (Slot& s = slot(i); s.ops) s.ops(s.payload, TweenOp::Destroy, 0.0f);
}

void TweenManager::SetDefaultEase(Ease ease) {
    // Allocate copies the default into new slots and SetEase resolves Unset through it, so an
    // unset default would travel on into EvaluateCurve.
    if (ease == Ease::Unset || !ValidEase(ease)) throw std::invalid_argument("Default ease must be a concrete ease");
    _defaultEase = ease;
}

// ---- lookup -----------------------------------------------------------------

TweenManager::Slot* TweenManager::Find(std::uint32_t index, std::uint32_t generation) {
    // Generation 0 marks the empty handle, and the counters skip it when they wrap.
    if (generation == 0 || index >= _slotCount) return nullptr;
    Slot& s = slot(index);
    // A tween that has reached its end but is still held counts as not found, so settings, Kill
    // and Complete on its handle do nothing.
    if (s.generation != generation || !(s.flags & kLive) || (s.flags & kComplete)) return nullptr;
    return &s;
}

const TweenManager::Slot* TweenManager::Find(std::uint32_t index, std::uint32_t generation) const {
    return const_cast<TweenManager*>(this)->Find(index, generation);
}

bool TweenManager::IsActive(std::uint32_t index, std::uint32_t generation) const {
    return Find(index, generation) != nullptr;
}

bool TweenManager::IsPlaying(std::uint32_t index, std::uint32_t generation) const {
    if (!Find(index, generation)) return false;
    // Pausing a sequence sets the flag on the sequence alone, so a step has to look at itself and
    // at each sequence around it.
    for (std::uint32_t j = index; j != kNone; j = warm(j).parent)
        if (slot(j).flags & kPaused) return false;
    return true;
}

bool TweenManager::IsComplete(std::uint32_t index, std::uint32_t generation) const {
    // Find cannot serve here, since it hides the very slots that have kComplete set.
    if (generation == 0 || index >= _slotCount) return false;
    const Slot& s = slot(index);
    return s.generation == generation && (s.flags & kLive) && (s.flags & kComplete);
}

float TweenManager::Elapsed(std::uint32_t index, std::uint32_t generation) const {
    const Slot* s = Find(index, generation);
    // The clock is negative during the delay: with a delay of 2 it starts at -2, and this reads 0
    // until it passes zero.
    return s ? static_cast<float>(std::max(0.0, s->time)) : 0.0f;
}

float TweenManager::Duration(std::uint32_t index, std::uint32_t generation) const {
    const Slot* s = Find(index, generation);
    return s ? s->duration : 0.0f;
}

bool TweenManager::IsSequence(std::uint32_t index, std::uint32_t generation) const {
    const Slot* s = Find(index, generation);
    return s && (s->flags & kSequence);
}

// Length on a parent's timeline, delay included: delay 0.5, duration 1 and 3 loops give 3.5. An
// endless tween gives infinity, which Adopt keeps out of sequences so that their durations stay
// finite.
double TweenManager::Span(std::uint32_t i) const {
    const Warm& w = warm(i);
    if (w.loops < 0) return std::numeric_limits<double>::infinity();
    return static_cast<double>(w.delay) + static_cast<double>(slot(i).duration) * w.loops;
}

std::uint32_t TweenManager::Root(std::uint32_t i) const {
    while (warm(i).parent != kNone) i = warm(i).parent;
    return i;
}

// A dead link on an enclosing sequence counts as much as the tween's own; a tween with no link
// anywhere up the chain passes.
bool TweenManager::LinksAlive(std::uint32_t i) const {
    for (std::uint32_t j = i; j != kNone; j = warm(j).parent)
        if ((slot(j).flags & kLinked) && !ObjectTable::IsAlive(warm(j).link)) return false;
    return true;
}

// ---- life cycle -------------------------------------------------------------

TweenManager::Handle TweenManager::Allocate(Kind kind, float duration) {
    // Checked before a slot is taken, so a bad duration throws without using one up.
    CheckSeconds(duration, "Tween duration must be a finite number of seconds, zero or more");
    std::uint32_t i;
    if (!_free.empty()) {
        i = _free.back();
        _free.pop_back();
    } else {
        // Pages are allocated one by one and stay put, so Slot references and the pointers in
        // _active survive growth of the pool during a callback.
        if (_slotCount == _pages.size() * kPageSize) _pages.push_back(std::make_unique<Page>());
        i = _slotCount++;
    }
    Slot& s = slot(i);
    s.time = 0.0;
    s.ops = nullptr;
    s.duration = duration;
    // A zero duration stores 0 to avoid the division; Goto ends such a tween before the value
    // would be used.
    s.invDuration = duration > 0.0f ? 1.0f / duration : 0.0f;
    s.flags = static_cast<std::uint16_t>(kLive | (kind == Kind::Sequence ? kSequence : 0) |
                                         (kind == Kind::Empty ? kEmpty : 0));
    s.callbacks = 0;
    s.ease = _defaultEase;
    warm(i) = Warm{};
    // Update compares this with the current frame, cut to 32 bits in the same way, to hold a new
    // tween back until the next frame.
    warm(i).bornFrame = static_cast<std::uint32_t>(Time::frameCount());
    cold(i).lastStart = 0.0;
    // Sequences take a step list that an earlier sequence grew, wherever their
    // slot falls, so a steady stream of sequences allocates nothing.
    if (kind == Kind::Sequence && cold(i).entries.capacity() == 0 && !_spareEntries.empty()) {
        cold(i).entries.swap(_spareEntries.back());
        _spareEntries.pop_back();
    }
    // The generation is stored beside the slot so that a kill need not search this list: the entry
    // simply goes stale and Update drops it.
    _active.push_back({&s, i, s.generation});
    ++_liveCount;
    return {i, s.generation};
}

// The slot has no payload: ops stays null, so Goto skips the start and apply steps and only
// timing, steps and callbacks remain.
Tween TweenManager::CreateBare(Kind kind, float duration) {
    Handle h = Allocate(kind, duration);
    return Tween(h.index, h.generation);
}

// Puts a tween, and for a sequence its remaining steps, out of reach without running callbacks.
// Payload and callbacks stay in the slot until Release, because they may still be executing
// further up the stack.
void TweenManager::MarkDead(std::uint32_t i) {
    Slot& s = slot(i);
    if (!(s.flags & kLive)) return;
    s.flags &= static_cast<std::uint16_t>(~kLive);
    if (++s.generation == 0) s.generation = 1;
    --_liveCount;
    // A step killed through its own handle has moved to another generation and is left alone.
    // Steps that have finished are still live slots, and they go here together with their
    // sequence.
    if (s.flags & kSequence)
        for (const Entry& e : cold(i).entries)
            if (e.child != kNone && slot(e.child).generation == e.childGeneration) MarkDead(e.child);
    _pending.push_back(i);
}

// Retires a tween and, when asked, runs its OnKill. The callback is moved out before MarkDead and
// called after it, so inside OnKill the handle already reads inactive and another Kill on it does
// nothing. Steps of a killed sequence go through MarkDead only and get no OnKill.
void TweenManager::End(std::uint32_t i, bool fireKill) {
    Slot& s = slot(i);
    if (!(s.flags & kLive)) return;
    Scope scope(*this);
    constexpr std::uint8_t killBit = 1u << static_cast<int>(Callback::Kill);
    InplaceFunction<void()> onKill;
    if (fireKill && (s.callbacks & killBit) && _muted == 0 && LinksAlive(i))
        onKill = std::move(cold(i).callbacks[static_cast<int>(Callback::Kill)]);
    MarkDead(i);
    if (onKill) {
        ++_calls;
        onKill();
    }
}

void TweenManager::Release(std::uint32_t i) {
    Slot& s = slot(i);
    Cold& c = cold(i);
    if (s.ops) {
        TweenOpsFn ops = s.ops;
        // Cleared before the call, so that code re-entering from the payload's destructor does not
        // find the payload still in place and destroy it twice.
        s.ops = nullptr;
        ops(s.payload, TweenOp::Destroy, 0.0f);
    }
    for (auto& cb : c.callbacks) cb.Reset();
    c.entries.clear();
    // Passes the grown but now empty list on to later sequences. This reads kSequence, so it must
    // come before the flags are cleared.
    if ((s.flags & kSequence) && c.entries.capacity() > 0) {
        _spareEntries.emplace_back();
        _spareEntries.back().swap(c.entries);
    }
    s.callbacks = 0;
    s.flags = 0;
    warm(i).parent = kNone;
    _free.push_back(i);
}

void TweenManager::Flush() {
    while (!_pending.empty()) {
        std::uint32_t i = _pending.back();
        // Taken off the list before its release, because a payload's destructor may end another
        // tween and so enter Flush again. The loop also picks up slots that such code adds.
        _pending.pop_back();
        Release(i);
    }
}

// ---- stepping ---------------------------------------------------------------

bool TweenManager::Fire(std::uint32_t i, Callback which, const Guard& g) {
    Slot& s = slot(i);
    const std::uint8_t bit = static_cast<std::uint8_t>(1u << static_cast<int>(which));
    // The result tells the caller whether it may go on, not whether something ran, so a missing or
    // muted callback returns true.
    if (!(s.callbacks & bit) || _muted > 0) return true;
    if (!LinksAlive(i)) {
        // Ends the top-level tween, not just this step, and without OnKill, since the owner is
        // gone.
        End(g.index, false);
        return false;
    }
    const std::uint32_t generation = s.generation;
    Cold& c = cold(i);
    // Moved out so that the callback may replace or clear its own slot entry.
    InplaceFunction<void()> fn = std::move(c.callbacks[static_cast<int>(which)]);
    // With the bit cleared, start and complete callbacks run once. For an update callback, finding
    // the bit set again after the call means that a replacement was installed, which must not be
    // overwritten by the old one.
    s.callbacks &= static_cast<std::uint8_t>(~bit);
    ++_calls;
    fn();
    const bool same = s.generation == generation;
    if (which == Callback::Update && same && !(s.callbacks & bit)) {
        c.callbacks[static_cast<int>(which)] = std::move(fn);
        s.callbacks |= bit;
    }
    // Both tests are needed: the callback may have killed the whole top-level tween, or only this
    // step of it.
    return Alive(g) && same;
}

bool TweenManager::FireEntry(std::uint32_t seq, Entry& e, const Guard& g) {
    // The caller has already marked the step done, so a callback passed over while muted does not
    // run later either.
    if (!e.callback || _muted > 0) return true;
    if (!LinksAlive(seq)) {
        End(g.index, false);
        return false;
    }
    const std::uint32_t generation = slot(seq).generation;
    InplaceFunction<void()> fn = std::move(e.callback);
    ++_calls;
    fn();
    return Alive(g) && slot(seq).generation == generation;
}

// Puts tween `i` at `time` on its own clock (negative: still in its delay), or
// at its end when `toEnd`. Running: not at its end yet. Finished: at its end,
// or taken out of its sequence by a callback. Aborted: the top-level tween `g`
// is gone.
TweenManager::Step TweenManager::Goto(std::uint32_t i, double time, bool toEnd, const Guard& g) {
    Slot& s = slot(i);
    if (s.flags & kComplete) return Step::Finished;
    if (s.flags & kSequence) return GotoSequence(i, time, toEnd, g);
    const std::uint32_t generation = s.generation;
    // Compared before the value is written: if the count has moved, a callback ran in between and
    // the links need another look.
    const std::uint32_t calls = _calls;
    // Tells the two ways of vanishing apart: if the top-level tween is alive, only this step was
    // taken out and its sequence goes on.
    auto gone = [&] { return Alive(g) ? Step::Finished : Step::Aborted; };

    s.time = time;
    if (!(s.flags & kStarted)) {
        // With a delay of 0.5 and frames of 0.2 the clock reads -0.3, then -0.1, then 0.1. The
        // tween starts on the third step, already 0.1 in, so no time is lost to the delay.
        if (!toEnd && time < 0.0) return Step::Running;
        // Set before any user code runs, so that a getter or OnStart finds the tween started:
        // SetLoops is then ignored and Adopt refuses it.
        s.flags |= kStarted;
        if (s.ops) {
            s.ops(s.payload, (s.flags & kRelative) ? TweenOp::StartRelative : TweenOp::Start, 0.0f);
            // The payload may call user code, which can kill this tween; the same holds after
            // Apply below.
            if (s.generation != generation) return gone();
        }
        if (!Fire(i, Callback::Start, g)) return gone();
    }

    bool finished = toEnd;
    float progress = 1.0f;
    if (!finished) {
        const std::int32_t loops = warm(i).loops;
        const double d = s.duration;
        // A 0.3 s tween with 2 loops ends at 0.59999 or later. An endless one ends only if its
        // duration is 0, which also keeps the division below from dividing by zero.
        if (loops >= 0 ? time >= d * loops - kEndEpsilon : d <= 0.0) {
            finished = true;
        } else {
            // Position within the current loop: at time 1.2 with a duration of 0.5, two whole
            // loops are taken off, leaving 0.2 and a progress of 0.4.
            const double inLoop = loops == 1 ? time : time - std::floor(time / d) * d;
            progress = static_cast<float>(inLoop) * s.invDuration;
        }
    }
    if (s.ops) {
        // A callback may have destroyed the target since the step's link check.
        if (_calls != calls && !LinksAlive(i)) {
            End(g.index, false);
            return Step::Aborted;
        }
        // On the last step progress is still 1, so the end value is written however far the frame
        // overshot.
        s.ops(s.payload, TweenOp::Apply, EvaluateCurve(s.ease, progress));
        if (s.generation != generation) return gone();
    }
    if (s.callbacks && !Fire(i, Callback::Update, g)) return gone();
    if (!finished) return Step::Running;
    // Set before OnComplete, so that inside it the handle reads complete and no longer active. The
    // slot stays live until the caller ends it, or until the surrounding sequence goes.
    s.flags |= kComplete;
    if (s.callbacks && !Fire(i, Callback::Complete, g)) return gone();
    return Step::Finished;
}

TweenManager::Step TweenManager::GotoSequence(std::uint32_t i, double time, bool toEnd, const Guard& g) {
    Slot& s = slot(i);
    const std::uint32_t generation = s.generation;
    auto gone = [&] { return Alive(g) ? Step::Finished : Step::Aborted; };

    s.time = time;
    if (!(s.flags & kStarted)) {
        if (!toEnd && time < 0.0) return Step::Running;
        s.flags |= kStarted;
        if (!Fire(i, Callback::Start, g)) return gone();
    }
    // A sequence has no loops to unwrap, so its clock is compared with the timeline length
    // directly.
    const bool finished = toEnd || time >= static_cast<double>(s.duration) - kEndEpsilon;
    const double local = finished ? static_cast<double>(s.duration) : time;

    // Entries are kept in start order and cannot change once the sequence runs,
    // so the reference stays valid while callbacks run.
    std::vector<Entry>& entries = cold(i).entries;
    for (std::size_t k = 0; k < entries.size(); ++k) {
        Entry& e = entries[k];
        if (e.done) continue;
        // Steps are sorted by start, so the first one still ahead ends the scan. The final pass
        // ignores the start times, so that rounding between the float duration and the double
        // starts cannot leave a step out.
        if (!finished && local < e.start) break;
        if (e.child == kNone) {
            // Marked before the call, so the step counts as spent even if its callback throws.
            e.done = true;
            if (!FireEntry(i, e, g)) return gone();
            continue;
        }
        if (slot(e.child).generation != e.childGeneration) {
            e.done = true;  // killed through its own handle
            continue;
        }
        if (!LinksAlive(e.child)) {
            // A step whose target is gone takes its sequence with it: the rest of
            // the sequence and its callbacks belong to the same owner.
            End(g.index, false);
            return Step::Aborted;
        }
        // Sequence time on the child's own clock. A child with start 1, delay 0.5 and duration 2
        // gets 0.2 - 0.5 = -0.3 at local time 1.2, still waiting; at local time 5 the span caps it
        // to 2.5 - 0.5 = 2, its end.
        const double childTime = std::min(local - e.start, Span(e.child)) - warm(e.child).delay;
        // Passing finished as toEnd makes the last pass bring each remaining step to its end, even
        // if its computed time falls slightly short.
        const Step r = Goto(e.child, childTime, finished, g);
        if (r == Step::Aborted) return Step::Aborted;
        // The child's callbacks may have killed this sequence while an outer one is still running.
        if (s.generation != generation) return gone();
        // A running child stays open and is visited again on the next pass, which is how
        // overlapping steps advance side by side.
        if (r == Step::Finished) e.done = true;
    }
    if (s.callbacks && !Fire(i, Callback::Update, g)) return gone();
    if (!finished) return Step::Running;
    s.flags |= kComplete;
    if (s.callbacks && !Fire(i, Callback::Complete, g)) return gone();
    return Step::Finished;
}

void TweenManager::Update(float deltaTime, float unscaledDeltaTime, float pauseFreeDeltaTime,
                          float pauseFreeUnscaledDeltaTime) {
    if (_updating) throw std::logic_error("Tweens::Update called from inside a tween callback");
    _updating = true;
    Scope scope(*this);
    // Under the frame loop, tweens made earlier in this frame (by the per-frame
    // updates before the tween stage) wait for the next frame, so that a tween
    // spans exactly its duration of frames. Updates without the clock moving
    // (direct calls) count as frames of their own.
    const std::int64_t frameCount = Time::frameCount();
    const bool freshFrame = frameCount != _lastUpdateFrame;
    const auto frame = static_cast<std::uint32_t>(frameCount);
    _lastUpdateFrame = frameCount;
    const std::size_t n = _active.size();
    std::size_t keep = 0;
    std::size_t k = 0;
    // Keeps the entries not yet visited (and those added by callbacks) after the
    // survivors, on the normal path and when a callback throws.
    auto compact = [&](std::size_t from) {
        for (std::size_t m = from; m < _active.size(); ++m) _active[keep++] = _active[m];
        _active.resize(keep);
        _updating = false;
    };
    try {
        for (; k < n; ++k) {
            // By value: a callback may grow the list while this entry is stepped.
            const ActiveEntry a = _active[k];
            Slot& s = *a.slot;
            const std::uint16_t flags = s.flags;
            if (s.generation != a.generation || (flags & kChild)) continue;  // dead or adopted
            if (keep != k) _active[keep] = a;
            ++keep;
            if (flags & kPaused) continue;
            if (!(flags & kStarted) && freshFrame && warm(a.index).bornFrame == frame) continue;
            if ((flags & kLinked) && !ObjectTable::IsAlive(warm(a.index).link)) {
                End(a.index, false);
                continue;
            }
            const float step = (flags & kIgnorePause) ? ((flags & kUnscaled) ? pauseFreeUnscaledDeltaTime : pauseFreeDeltaTime)
                                                      : ((flags & kUnscaled) ? unscaledDeltaTime : deltaTime);
            const double time = s.time + step;
            // The common case, kept free of calls beyond the payload's: a running
            // value tween without callbacks or loops that does not reach its end.
            if ((flags & kSlowPath) == kStarted && s.callbacks == 0 &&
                time < static_cast<double>(s.duration) - kEndEpsilon) [[likely]] {
                s.time = time;
                s.ops(s.payload, TweenOp::Apply, EvaluateCurve(s.ease, static_cast<float>(time) * s.invDuration));
                continue;
            }
            const Guard g{a.index, a.generation};
            Step r = Step::Finished;
            if (!(flags & kComplete)) r = Goto(a.index, time, false, g);
            if (r == Step::Finished && Alive(g)) End(a.index, true);
        }
    } catch (...) {
        compact(k + 1);
        throw;
    }
    compact(n);
}

// Takes a top-level tween to its end in one step and removes it. Without callbacks, the mute also
// silences other tweens that a setter happens to complete or kill meanwhile.
void TweenManager::CompleteNow(std::uint32_t i, bool withCallbacks) {
    Scope scope(*this);
    struct Mute {
        int& muted;
        bool on;
        // A counter, not a flag, so that nested calls can overlap; the destructor restores it when
        // a setter throws as well.
        Mute(int& m, bool o) : muted(m), on(o) { muted += on; }
        ~Mute() { muted -= on; }
    } mute(_muted, !withCallbacks);
    Slot& s = slot(i);
    const Guard g{i, s.generation};
    if (!LinksAlive(i)) {
        End(i, false);
        return;
    }
    const double end = (s.flags & kSequence) ? static_cast<double>(s.duration)
                                             : static_cast<double>(s.duration) * std::max(warm(i).loops, 1);
    // The jump is decided by toEnd; the end time is only what the clock will read. An endless
    // tween counts as one loop here.
    const Step r = Goto(i, end, true, g);
    if (r == Step::Finished && Alive(g)) End(i, withCallbacks);
}

void TweenManager::Complete(std::uint32_t index, std::uint32_t generation, bool withCallbacks) {
    Slot* s = Find(index, generation);
    if (!s || (s->flags & kChild)) return;
    CompleteNow(index, withCallbacks);
}

// Works on a step of a sequence too: its generation changes, and the sequence passes over the
// entry when it next reaches it.
void TweenManager::Kill(std::uint32_t index, std::uint32_t generation) {
    if (!Find(index, generation)) return;
    End(index, true);
}

void TweenManager::KillAll(bool complete) {
    Scope scope(*this);
    // Callbacks may add tweens (appended) while this runs; those are left alone.
    const std::size_t n = _active.size();
    for (std::size_t k = 0; k < n; ++k) {
        // Copied, because a callback may add tweens and make the vector reallocate.
        const ActiveEntry a = _active[k];
        const Slot& s = *a.slot;
        if (s.generation != a.generation || (s.flags & kChild) || !(s.flags & kLive)) continue;
        // A tween that is already complete, such as one whose OnComplete is making this call, only
        // needs removing.
        if (complete && !(s.flags & kComplete))
            CompleteNow(a.index, true);
        else
            End(a.index, true);
    }
}

// Empties the pool without running any callbacks but keeps its pages. Live slots get a new
// generation so that old handles stay inactive; dead ones already got theirs in MarkDead.
void TweenManager::Clear() {
    // An open Scope means that code up the stack still holds references into slots.
    if (_depth > 0) throw std::logic_error("Tweens::Clear called from inside a tween callback");
    for (std::uint32_t i = 0; i < _slotCount; ++i) {
        Slot& s = slot(i);
        if (s.flags & kLive) {
            if (++s.generation == 0) s.generation = 1;
        }
        if (s.ops) {
            TweenOpsFn ops = s.ops;
            s.ops = nullptr;
            ops(s.payload, TweenOp::Destroy, 0.0f);
        }
        Cold& c = cold(i);
        for (auto& cb : c.callbacks) cb.Reset();
        c.entries.clear();
        s.flags = 0;
        s.callbacks = 0;
        warm(i).parent = kNone;
    }
    // Lowest index first again, so a test sees the same slots in every run.
    _free.clear();
    // Filled in reverse because Allocate takes from the back, so index 0 comes out first.
    for (std::uint32_t i = _slotCount; i > 0; --i) _free.push_back(i - 1);
    _pending.clear();
    _active.clear();
    _liveCount = 0;
    _lastUpdateFrame = Time::frameCount();
    _muted = 0;
    _updating = false;
    _defaultEase = Ease::OutQuad;
}

// ---- settings ---------------------------------------------------------------

void TweenManager::SetEase(std::uint32_t index, std::uint32_t generation, Ease ease) {
    if (!ValidEase(ease)) throw std::invalid_argument("Unknown ease");
    // Unset is resolved at the time of the call, so a later change of the default does not reach
    // this tween.
    if (Slot* s = Find(index, generation)) s->ease = ease == Ease::Unset ? _defaultEase : ease;
}

void TweenManager::SetDelay(std::uint32_t index, std::uint32_t generation, float seconds) {
    CheckSeconds(seconds, "Tween delay must be a finite number of seconds, zero or more");
    Slot* s = Find(index, generation);
    if (!s) return;
    if (s->flags & kChild) throw std::logic_error("Set a tween's delay before adding it to a sequence");
    Warm& w = warm(index);
    // The clock equals -delay only until the first step moves it. With a delay of 1, one 0.2 s
    // frame brings it to about -0.8, and from then on the delay is fixed.
    if (!(s->flags & kStarted) && s->time == -static_cast<double>(w.delay)) {
        w.delay = seconds;
        s->time = -static_cast<double>(seconds);
    }
}

void TweenManager::SetLoops(std::uint32_t index, std::uint32_t generation, int loops) {
    if (loops == 0 || loops < -1) throw std::invalid_argument("Tween loops must be -1 (endless) or 1 and more");
    Slot* s = Find(index, generation);
    if (!s) return;
    if (s->flags & kSequence) throw std::logic_error("Sequences cannot loop");
    if (s->flags & kChild) throw std::logic_error("Set a tween's loops before adding it to a sequence");
    if (s->flags & kStarted) return;
    warm(index).loops = loops;
    // The flag mirrors loops != 1, so that Update can tell from the flags alone that the path
    // without loop handling does not apply.
    if (loops == 1)
        s->flags &= static_cast<std::uint16_t>(~kLooping);
    else
        s->flags |= kLooping;
}

void TweenManager::SetUpdate(std::uint32_t index, std::uint32_t generation, bool ignoreTimeScale) {
    if (Slot* s = Find(index, generation)) {
        if (ignoreTimeScale)
            s->flags |= kUnscaled;
        else
            s->flags &= static_cast<std::uint16_t>(~kUnscaled);
    }
}

void TweenManager::SetIgnorePause(std::uint32_t index, std::uint32_t generation, bool ignorePause) {
    if (Slot* s = Find(index, generation)) {
        if (ignorePause)
            s->flags |= kIgnorePause;
        else
            s->flags &= static_cast<std::uint16_t>(~kIgnorePause);
    }
}

void TweenManager::SetLink(std::uint32_t index, std::uint32_t generation, ObjectId id, bool linked) {
    if (Slot* s = Find(index, generation)) {
        warm(index).link = id;
        if (linked)
            s->flags |= kLinked;
        else
            s->flags &= static_cast<std::uint16_t>(~kLinked);
    }
}

void TweenManager::SetRelative(std::uint32_t index, std::uint32_t generation, bool relative) {
    // Read once, when the tween starts; changing it after that has no effect.
    if (Slot* s = Find(index, generation)) {
        if (relative)
            s->flags |= kRelative;
        else
            s->flags &= static_cast<std::uint16_t>(~kRelative);
    }
}

void TweenManager::SetCallback(std::uint32_t index, std::uint32_t generation, Callback which,
                               InplaceFunction<void()> fn) {
    Slot* s = Find(index, generation);
    if (!s) return;
    // Fire looks at this bit and not at the stored function, so the two must change together.
    const std::uint8_t bit = static_cast<std::uint8_t>(1u << static_cast<int>(which));
    if (fn)
        s->callbacks |= bit;
    else
        s->callbacks &= static_cast<std::uint8_t>(~bit);
    cold(index).callbacks[static_cast<int>(which)] = std::move(fn);
}

void TweenManager::SetPaused(std::uint32_t index, std::uint32_t generation, bool paused) {
    Slot* s = Find(index, generation);
    // A step follows its sequence's pause, so a call on the step itself is ignored.
    if (!s || (s->flags & kChild)) return;
    if (paused)
        s->flags |= kPaused;
    else
        s->flags &= static_cast<std::uint16_t>(~kPaused);
}

// ---- sequences --------------------------------------------------------------

TweenManager::Slot* TweenManager::FindSequenceToBuild(std::uint32_t index, std::uint32_t generation) {
    // Returns null for an inactive handle, which the building methods treat as nothing to do, and
    // throws when the tween cannot take steps.
    Slot* s = Find(index, generation);
    if (!s) return nullptr;
    if (!(s->flags & kSequence)) throw std::logic_error("Only a sequence can take steps");
    // The clock test closes the list as soon as the sequence has been stepped, even within its
    // delay. GotoSequence relies on this, as it keeps a reference to an entry while callbacks run.
    if ((s->flags & kStarted) || s->time != -static_cast<double>(warm(index).delay))
        throw std::logic_error("A sequence cannot take steps once it has started running");
    if (s->flags & kChild) throw std::logic_error("Build a sequence before adding it to another sequence");
    return s;
}

std::vector<TweenManager::Entry>::iterator TweenManager::RoomForEntry(std::vector<Entry>& entries,
                                                                     std::vector<Entry>::iterator at) {
    // Step lists pass from sequence to sequence (the spare lists): growing
    // each to a common working size at once, rather than one step at a time,
    // lets whichever list a new sequence gets hold it without reallocating.
    if (entries.size() < entries.capacity()) return at;
    const auto offset = at - entries.begin();
    entries.reserve(std::max(kEntriesAtOnce, entries.capacity() * 2));
    return entries.begin() + offset;
}

void TweenManager::Adopt(std::uint32_t seq, const Tween& child, double start) {
    Slot* c = Find(child._index, child._generation);
    if (!c) return;
    if (child._index == seq) throw std::logic_error("A sequence cannot contain itself");
    if (c->flags & kChild) throw std::logic_error("The tween is already in a sequence");
    if ((c->flags & kStarted) || c->time != -static_cast<double>(warm(child._index).delay))
        throw std::logic_error("A tween that has started running cannot join a sequence");
    if (warm(child._index).loops < 0) throw std::logic_error("An endlessly looping tween cannot join a sequence");
    c->flags |= kChild;
    warm(child._index).parent = seq;
    Slot& s = slot(seq);
    auto& entries = cold(seq).entries;
    auto at = std::upper_bound(entries.begin(), entries.end(), start,
                               [](double t, const Entry& e) { return t < e.start; });
    Entry e;
    e.start = start;
    e.child = child._index;
    e.childGeneration = child._generation;
    at = RoomForEntry(entries, at);
    entries.insert(at, std::move(e));
    cold(seq).lastStart = start;
    s.duration = static_cast<float>(std::max(static_cast<double>(s.duration), start + Span(child._index)));
}

void TweenManager::Append(std::uint32_t index, std::uint32_t generation, const Tween& child) {
    // Starts at the end of the timeline, after the longest step and any interval, which need not
    // be the end of the tween added last.
    if (Slot* s = FindSequenceToBuild(index, generation)) Adopt(index, child, s->duration);
}

void TweenManager::Join(std::uint32_t index, std::uint32_t generation, const Tween& child) {
    if (FindSequenceToBuild(index, generation)) Adopt(index, child, cold(index).lastStart);
}

void TweenManager::Insert(std::uint32_t index, std::uint32_t generation, float time, const Tween& child) {
    CheckSeconds(time, "Insert time must be a finite number of seconds, zero or more");
    if (FindSequenceToBuild(index, generation)) Adopt(index, child, time);
}

void TweenManager::AppendInterval(std::uint32_t index, std::uint32_t generation, float seconds) {
    CheckSeconds(seconds, "Interval must be a finite number of seconds, zero or more");
    // An interval has no entry of its own; it only moves the point where the next append starts,
    // or delays completion if it comes last.
    if (Slot* s = FindSequenceToBuild(index, generation)) s->duration += seconds;
}

void TweenManager::PrependInterval(std::uint32_t index, std::uint32_t generation, float seconds) {
    CheckSeconds(seconds, "Interval must be a finite number of seconds, zero or more");
    Slot* s = FindSequenceToBuild(index, generation);
    if (!s) return;
    // An equal shift keeps the entries sorted; lastStart moves with them so that a later Join
    // still lines up with the same tween.
    for (Entry& e : cold(index).entries) e.start += seconds;
    cold(index).lastStart += seconds;
    s->duration += seconds;
}

void TweenManager::AppendCallback(std::uint32_t index, std::uint32_t generation, InplaceFunction<void()> fn) {
    Slot* s = FindSequenceToBuild(index, generation);
    if (!s || !fn) return;
    auto& entries = cold(index).entries;
    const double start = s->duration;
    auto at = std::upper_bound(entries.begin(), entries.end(), start,
                               [](double t, const Entry& e) { return t < e.start; });
    Entry e;
    e.start = start;
    e.callback = std::move(fn);
    at = RoomForEntry(entries, at);
    entries.insert(at, std::move(e));
}

}  // namespace Engine
