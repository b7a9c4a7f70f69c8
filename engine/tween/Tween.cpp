/*
 * Forwards each call on a handle to the one TweenManager, which owns the tweens. A handle carries
 * just an index and a generation, and both go along every time so that the manager can tell a
 * stale handle from the slot's present occupant. Copies of a handle therefore act on the same
 * tween, and the setters return the handle itself for chaining.
 */
#include "engine/tween/Tween.h"

#include "engine/core/Object.h"
#include "engine/tween/TweenManager.h"

namespace Engine {

namespace {
TweenManager& M() { return TweenManager::Get(); }
}  // namespace

bool Tween::IsActive() const { return M().IsActive(_index, _generation); }
bool Tween::IsPlaying() const { return M().IsPlaying(_index, _generation); }
bool Tween::IsComplete() const { return M().IsComplete(_index, _generation); }
bool Tween::IsSequence() const { return M().IsSequence(_index, _generation); }
float Tween::Elapsed() const { return M().Elapsed(_index, _generation); }
float Tween::Duration() const { return M().Duration(_index, _generation); }

Tween& Tween::SetEase(Ease ease) {
    M().SetEase(_index, _generation, ease);
    return *this;
}
Tween& Tween::SetDelay(float seconds) {
    M().SetDelay(_index, _generation, seconds);
    return *this;
}
Tween& Tween::SetLoops(int loops) {
    M().SetLoops(_index, _generation, loops);
    return *this;
}
Tween& Tween::SetUpdate(bool ignoreTimeScale) {
    M().SetUpdate(_index, _generation, ignoreTimeScale);
    return *this;
}
Tween& Tween::SetIgnorePause(bool ignorePause) {
    M().SetIgnorePause(_index, _generation, ignorePause);
    return *this;
}
Tween& Tween::SetLink(const Object* object) {
    // The last argument, not the id, says whether there is a link, so a null object can pass an
    // empty id.
    M().SetLink(_index, _generation, object ? object->id() : ObjectId{}, object != nullptr);
    return *this;
}
Tween& Tween::SetLink(ObjectId id) {
    // Passes true whatever the id holds; removing a link takes the pointer overload with null.
    M().SetLink(_index, _generation, id, true);
    return *this;
}
Tween& Tween::SetRelative(bool relative) {
    M().SetRelative(_index, _generation, relative);
    return *this;
}
// `which` is cast unchecked, so the numbers 0 to 3 used by OnStart, OnUpdate, OnComplete and
// OnKill in the header must match the order of TweenManager::Callback. Reordering that enum would
// still compile but attach functions to the wrong event.
Tween& Tween::SetCallback(int which, InplaceFunction<void()> fn) {
    M().SetCallback(_index, _generation, static_cast<TweenManager::Callback>(which), std::move(fn));
    return *this;
}

void Tween::Complete(bool withCallbacks) { M().Complete(_index, _generation, withCallbacks); }
// Kill(true) takes the Complete path with callbacks on, so OnComplete runs and a step inside a
// sequence is left alone, whereas plain Kill takes that step out.
void Tween::Kill(bool complete) {
    if (complete)
        M().Complete(_index, _generation, true);
    else
        M().Kill(_index, _generation);
}
Tween& Tween::Pause() {
    M().SetPaused(_index, _generation, true);
    return *this;
}
Tween& Tween::Play() {
    M().SetPaused(_index, _generation, false);
    return *this;
}

// The child goes over as a whole handle; TweenManager is a friend and can read its index and
// generation.
Tween& Tween::Append(const Tween& child) {
    M().Append(_index, _generation, child);
    return *this;
}
Tween& Tween::Join(const Tween& child) {
    M().Join(_index, _generation, child);
    return *this;
}
Tween& Tween::Insert(float time, const Tween& child) {
    M().Insert(_index, _generation, time, child);
    return *this;
}
Tween& Tween::AppendInterval(float seconds) {
    M().AppendInterval(_index, _generation, seconds);
    return *this;
}
Tween& Tween::PrependInterval(float seconds) {
    M().PrependInterval(_index, _generation, seconds);
    return *this;
}
// The AppendCallback template wraps any callable before calling this, which keeps TweenManager out
// of the header.
Tween& Tween::AppendCallbackFn(InplaceFunction<void()> fn) {
    M().AppendCallback(_index, _generation, std::move(fn));
    return *this;
}

}  // namespace Engine
