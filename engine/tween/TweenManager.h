#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "engine/core/ObjectId.h"
#include "engine/tween/Ease.h"
#include "engine/tween/InplaceFunction.h"

namespace Engine {

class Tween;

// What the manager asks of a tween's typed payload (its values, getter and
// setter). One function per payload type keeps the per-tween cost of a step to
// this single indirect call, with the setter inlined into it.
enum class TweenOp : std::uint8_t {
    Start,          // read the start value (the getter)
    StartRelative,  // read the start value and make the end value relative to it
    Apply,          // write the value for an eased progress
    Destroy,        // run the payload's destructor
};
using TweenOpsFn = void (*)(void* payload, TweenOp op, float easedProgress);

// The pool behind Tween handles and the stepping of every tween, sequence and
// delayed call. Storage is paged so that slots never move (callbacks may create
// tweens while a slot is being stepped), and a slot is reused only after the
// outermost step or control call that freed it has returned, so nothing up the
// stack ever sees a recycled slot. Users go through Tween and Tweens.
class TweenManager {
public:
    static constexpr std::size_t kPayloadSize = 96;
    static constexpr std::uint32_t kNone = 0xffffffffu;

    enum class Kind : std::uint8_t { Value, Empty, Sequence };
    enum class Callback : std::uint8_t { Start, Update, Complete, Kill };

    static TweenManager& Get();

    // Makes a live top-level tween whose payload is a `Payload` built from
    // `args`; it is first stepped by the next Update. Returns its handle.
    template <class Payload, class... A>
    Tween Create(Kind kind, float duration, A&&... args);
    // A tween without a payload: a delayed call (Empty) or a sequence.
    Tween CreateBare(Kind kind, float duration);

    void Update(float deltaTime, float unscaledDeltaTime) { Update(deltaTime, unscaledDeltaTime, deltaTime, unscaledDeltaTime); }
    // The last two are the times that tweens set to ignore a pause take
    // (Time::paused): the frame's real time, scaled and unscaled.
    void Update(float deltaTime, float unscaledDeltaTime, float pauseFreeDeltaTime, float pauseFreeUnscaledDeltaTime);
    void KillAll(bool complete);
    void Clear();
    std::size_t liveCount() const { return _liveCount; }
    Ease defaultEase() const { return _defaultEase; }
    void SetDefaultEase(Ease ease);

    // Handle operations. Every one of them is a no-op on an inactive handle.
    bool IsActive(std::uint32_t index, std::uint32_t generation) const;
    bool IsPlaying(std::uint32_t index, std::uint32_t generation) const;
    bool IsComplete(std::uint32_t index, std::uint32_t generation) const;
    float Elapsed(std::uint32_t index, std::uint32_t generation) const;
    float Duration(std::uint32_t index, std::uint32_t generation) const;
    bool IsSequence(std::uint32_t index, std::uint32_t generation) const;

    void SetEase(std::uint32_t index, std::uint32_t generation, Ease ease);
    void SetDelay(std::uint32_t index, std::uint32_t generation, float seconds);
    void SetLoops(std::uint32_t index, std::uint32_t generation, int loops);
    void SetUpdate(std::uint32_t index, std::uint32_t generation, bool ignoreTimeScale);
    void SetIgnorePause(std::uint32_t index, std::uint32_t generation, bool ignorePause);
    void SetLink(std::uint32_t index, std::uint32_t generation, ObjectId id, bool linked);
    void SetRelative(std::uint32_t index, std::uint32_t generation, bool relative);
    void SetCallback(std::uint32_t index, std::uint32_t generation, Callback which, InplaceFunction<void()> fn);
    void SetPaused(std::uint32_t index, std::uint32_t generation, bool paused);
    void Complete(std::uint32_t index, std::uint32_t generation, bool withCallbacks);
    void Kill(std::uint32_t index, std::uint32_t generation);

    void Insert(std::uint32_t index, std::uint32_t generation, float time, const Tween& child);
    void Append(std::uint32_t index, std::uint32_t generation, const Tween& child);
    void Join(std::uint32_t index, std::uint32_t generation, const Tween& child);
    void AppendInterval(std::uint32_t index, std::uint32_t generation, float seconds);
    void PrependInterval(std::uint32_t index, std::uint32_t generation, float seconds);
    void AppendCallback(std::uint32_t index, std::uint32_t generation, InplaceFunction<void()> fn);

    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;
    ~TweenManager();

private:
    TweenManager();

    enum Flag : std::uint16_t {
        kLive = 1 << 0,
        kStarted = 1 << 1,
        kComplete = 1 << 2,
        kPaused = 1 << 3,
        kUnscaled = 1 << 4,
        kLinked = 1 << 5,
        kRelative = 1 << 6,
        kChild = 1 << 7,    // a step of a sequence
        kLooping = 1 << 8,  // loops != 1
        kSequence = 1 << 9,
        kEmpty = 1 << 10,  // no payload: a delayed call
        kIgnorePause = 1 << 11,
    };
    // Anything but kStarted among these sends a step down the general path.
    static constexpr std::uint16_t kSlowPath = kStarted | kComplete | kPaused | kChild | kLooping | kSequence | kEmpty;
    enum class Step : std::uint8_t { Running, Finished, Aborted };

    // Hot part: all that a step of a running value tween reads. With the payload
    // right behind it, a float tween with small captures is one cache line.
    struct alignas(64) Slot {
        double time = 0.0;  // seconds since the delay ended; negative during the delay
        TweenOpsFn ops = nullptr;
        float duration = 0.0f;     // one loop; a sequence's timeline length
        float invDuration = 0.0f;  // 1 / duration, 0 for an instant tween
        std::uint32_t generation = 1;  // 0 is reserved for empty handles
        std::uint16_t flags = 0;
        std::uint8_t callbacks = 0;  // bit per Callback that is set
        Ease ease = Ease::OutQuad;
        alignas(16) unsigned char payload[kPayloadSize];
    };
    static_assert(sizeof(Slot) == 128, "a slot is two cache lines, header first");
    // Warm part: read when a tween starts or ends, and for links.
    struct Warm {
        ObjectId link{};
        float delay = 0.0f;
        std::int32_t loops = 1;        // -1 repeats forever
        std::uint32_t parent = kNone;  // owning sequence
        std::uint32_t bornFrame = 0;   // frame clock's count when made
    };
    struct Entry {
        double start = 0.0;
        std::uint32_t child = kNone;  // kNone: a callback entry
        std::uint32_t childGeneration = 0;
        bool done = false;
        InplaceFunction<void()> callback;
    };
    // Cold part: touched only when a callback is set or for sequences.
    struct Cold {
        InplaceFunction<void()> callbacks[4];
        std::vector<Entry> entries;  // kept across reuse so a warm slot does not allocate
        double lastStart = 0.0;      // where the last appended entry starts (for Join)
    };
    static constexpr std::uint32_t kPageBits = 10;
    static constexpr std::uint32_t kPageSize = 1u << kPageBits;
    struct Page {
        Slot slots[kPageSize];
        Warm warm[kPageSize];
        Cold cold[kPageSize];
    };
    struct Handle {
        std::uint32_t index;
        std::uint32_t generation;
    };
    // An entry of the update list; the slot pointer saves the page lookup.
    struct ActiveEntry {
        Slot* slot;
        std::uint32_t index;
        std::uint32_t generation;
    };
    // Identifies the top-level tween being stepped; a callback that ends it makes
    // every step below it stop without touching the slot again.
    struct Guard {
        std::uint32_t index;
        std::uint32_t generation;
    };
    class Scope;

    Slot& slot(std::uint32_t i) { return _pages[i >> kPageBits]->slots[i & (kPageSize - 1)]; }
    const Slot& slot(std::uint32_t i) const { return _pages[i >> kPageBits]->slots[i & (kPageSize - 1)]; }
    Warm& warm(std::uint32_t i) { return _pages[i >> kPageBits]->warm[i & (kPageSize - 1)]; }
    const Warm& warm(std::uint32_t i) const { return _pages[i >> kPageBits]->warm[i & (kPageSize - 1)]; }
    Cold& cold(std::uint32_t i) { return _pages[i >> kPageBits]->cold[i & (kPageSize - 1)]; }
    Slot* Find(std::uint32_t index, std::uint32_t generation);
    const Slot* Find(std::uint32_t index, std::uint32_t generation) const;
    Slot* FindSequenceToBuild(std::uint32_t index, std::uint32_t generation);
    bool Alive(const Guard& g) const { return slot(g.index).generation == g.generation; }

    Handle Allocate(Kind kind, float duration);
    void Adopt(std::uint32_t seq, const Tween& child, double start);
    static constexpr std::size_t kEntriesAtOnce = 16;
    static constexpr std::size_t kSparesAhead = 32;
    static std::vector<Entry>::iterator RoomForEntry(std::vector<Entry>& entries, std::vector<Entry>::iterator at);
    double Span(std::uint32_t i) const;
    std::uint32_t Root(std::uint32_t i) const;
    bool LinksAlive(std::uint32_t i) const;

    Step Goto(std::uint32_t i, double time, bool toEnd, const Guard& g);
    Step GotoSequence(std::uint32_t i, double time, bool toEnd, const Guard& g);
    bool Fire(std::uint32_t i, Callback which, const Guard& g);
    bool FireEntry(std::uint32_t seq, Entry& e, const Guard& g);
    void CompleteNow(std::uint32_t i, bool withCallbacks);
    void End(std::uint32_t i, bool fireKill);
    void MarkDead(std::uint32_t i);
    void Release(std::uint32_t i);
    void Flush();

    std::vector<std::unique_ptr<Page>> _pages;
    std::uint32_t _slotCount = 0;
    std::vector<std::vector<Entry>> _spareEntries;  // step lists of released sequences, for reuse
    std::vector<std::uint32_t> _free;     // LIFO, so a steady load keeps reusing warm slots
    std::vector<std::uint32_t> _pending;  // dead slots waiting for the outermost call to return
    std::vector<ActiveEntry> _active;     // top-level tweens in creation order
    std::size_t _liveCount = 0;
    std::int64_t _lastUpdateFrame = 0;  // frame clock's count at the previous Update
    std::uint32_t _calls = 0;  // user callbacks run so far: tells a step whether to recheck links
    int _depth = 0;
    int _muted = 0;
    bool _updating = false;
    Ease _defaultEase = Ease::OutQuad;
};

}  // namespace Engine

#include "engine/tween/Tween.h"

namespace Engine {

template <class Payload, class... A>
Tween TweenManager::Create(Kind kind, float duration, A&&... args) {
    static_assert(sizeof(Payload) <= kPayloadSize,
                  "tween getter/setter captures too large: capture a pointer to the state instead");
    static_assert(alignof(Payload) <= 16, "tween payload over-aligned");
    Handle h = Allocate(kind, duration);
    try {
        ::new (static_cast<void*>(slot(h.index).payload)) Payload(std::forward<A>(args)...);
    } catch (...) {
        End(h.index, false);
        throw;
    }
    slot(h.index).ops = &Payload::Ops;
    return Tween(h.index, h.generation);
}

}  // namespace Engine
