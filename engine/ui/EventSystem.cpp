/*
 * Feeds each frame's pointer events to the first enabled event system and turns them into handler
 * calls. An event finds or creates the data kept for its pointer id and goes to the down, move or
 * up step, which raycasts as needed, updates that data and passes the hit object to the shared
 * enter and exit logic; moves of a pressed pointer also drive the drag. Handlers may disable the
 * system or change the hierarchy, so object lists are gathered before they are walked and pointer
 * data is freed only when no event is in progress.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/reflect/FieldCodec.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/ExecuteEvents.h"
#include "engine/ui/GraphicRaycaster.h"

namespace Engine::UI {

// Only the two settings are listed; the pointers and the selection are runtime state.
void EventSystem::DeclareFields(FieldList<EventSystem>& f) {
    f.Add("_pixelDragThreshold", &EventSystem::_pixelDragThreshold)
        .Add("_hoverEnabled", &EventSystem::_hoverEnabled);
}

namespace {
// Holds the enabled systems in the order they were enabled. The front one is current, and when it
// is disabled the next takes over.
std::vector<EventSystem*>& Registry() {
    static std::vector<EventSystem*> systems;
    return systems;
}

// Finds the nearest object on both parent chains, each chain starting at the object itself, or
// null if they share none. For a parent and its child the result is the parent.
GameObject* FindCommonRoot(GameObject* a, GameObject* b) {
    for (GameObject* x = a; x; x = x->ParentObject())
        for (GameObject* y = b; y; y = y->ParentObject())
            if (x == y) return x;
    return nullptr;
}
}  // namespace

EventSystem* EventSystem::current() { return Registry().empty() ? nullptr : Registry().front(); }

void EventSystem::ProcessFrame() {
    EventSystem* es = current();
    if (!es) return;
    Ref<EventSystem> keep(es);
    const auto& events = Input::pointerEvents();
    // Checked before each event, since a handler may disable or destroy the system partway through
    // the frame; the remaining events are then not handled.
    for (std::size_t i = 0; i < events.size() && keep && keep->isActiveAndEnabled(); ++i)
        keep->ProcessPointerEvent(events[i]);
}

void EventSystem::OnEnable() {
    // One hook for the process: removing hooks from inside a running stage is
    // not safe, and the hook does nothing while no event system is enabled.
    static const bool hooked = [] {
        World::Get().AddStageHook(FrameStage::Input, [] { ProcessFrame(); });
        return true;
    }();
    (void)hooked;
    Registry().push_back(this);
}

void EventSystem::OnDisable() {
    std::erase(Registry(), this);
    // While an event is being processed, callers up the stack still hold references into
    // _pointers, so ProcessPointerEvent does the clearing when it finishes.
    if (_processing == 0) _pointers.clear();
}

void EventSystem::SetSelectedGameObject(GameObject* selected) {
    // Reached when an OnSelect or OnDeselect handler tries to change the selection; the request is
    // logged and dropped, not queued.
    if (_alreadySelecting) {
        Log::Error("EventSystem: an object is already being selected");
        return;
    }
    if (selected == _selected.get()) return;
    _alreadySelecting = true;
    BaseEventData data(this);
    if (GameObject* old = _selected.get())
        ExecuteEvents::Execute<IDeselectHandler>(old, [&](IDeselectHandler& h) { h.OnDeselect(data); });
    // Stored between the two calls: OnDeselect still sees the old object as selected, OnSelect
    // already sees the new one.
    _selected = selected;
    if (selected) ExecuteEvents::Execute<ISelectHandler>(selected, [&](ISelectHandler& h) { h.OnSelect(data); });
    _alreadySelecting = false;
}

void EventSystem::RaycastAll(Vector2 screenPoint, std::vector<RaycastResult>& results) const {
    results.clear();
    // Copy: a raycaster's layout pass may not change the registry, but keep the walk independent of it.
    ScratchList<GraphicRaycaster*> raycasters(_raycasterScratch);
    raycasters.list.assign(GraphicRaycaster::activeRaycasters().begin(), GraphicRaycaster::activeRaycasters().end());
    for (GraphicRaycaster* r : raycasters.list)
        if (r->isActiveAndEnabled()) r->Raycast(screenPoint, results);
    // A stable insertion sort: the hits are few, and a stable sort's buffer
    // would come from the heap on every press.
    const auto before = [](const RaycastResult& a, const RaycastResult& b) {
        if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
        return a.depth > b.depth;
    };
    // Higher sortingOrder comes first, then higher depth; equal hits keep their order because the
    // comparison is strict. Hits with (order, depth) of (0, 5), (1, 2), (0, 7) end as (1, 2), (0,
    // 7), (0, 5).
    for (std::size_t i = 1; i < results.size(); ++i) {
        RaycastResult moving = results[i];
        std::size_t j = i;
        for (; j > 0 && before(moving, results[j - 1]); --j) results[j] = results[j - 1];
        results[j] = moving;
    }
    for (std::size_t i = 0; i < results.size(); ++i) results[i].index = static_cast<int>(i);
}

RaycastResult EventSystem::RaycastFirst(Vector2 screenPoint) const {
    ScratchList<RaycastResult> results(_resultScratch);
    RaycastAll(screenPoint, results.list);
    if (results.list.empty()) {
        // A miss still reports the point that was tested.
        RaycastResult none;
        none.screenPosition = screenPoint;
        return none;
    }
    return results.list.front();
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    const PointerEventData* d = pointerData(pointerId);
    return d && d->pointerEnter();
}

const PointerEventData* EventSystem::pointerData(int pointerId) const {
    for (const auto& p : _pointers)
        if (p->pointerId() == pointerId) return p.get();
    return nullptr;
}

// Data is created at a pointer's first event and reused afterwards. It is held by unique_ptr, so
// the returned reference stays valid when the vector grows.
PointerEventData& EventSystem::PointerFor(int pointerId) {
    for (auto& p : _pointers)
        if (p->pointerId() == pointerId) return *p;
    _pointers.push_back(std::make_unique<PointerEventData>(this));
    _pointers.back()->SetPointerId(pointerId);
    return *_pointers.back();
}

Vector2 EventSystem::ScreenPointOf(const RectTransform* rect) {
    if (!rect) throw std::invalid_argument("EventSystem::ScreenPointOf: null rect");
    // Runs the layout first, so the corners read below match what it produces.
    if (auto* c = rect->GetComponentInParent<Canvas>()) c->rootCanvas()->UpdateLayout();
    Vector3 corners[4];
    rect->GetWorldCorners(corners);
    return Vector2((corners[0].x + corners[2].x) * 0.5f, (corners[0].y + corners[2].y) * 0.5f);
}

void EventSystem::ProcessPointerEvent(const PointerEvent& e) {
    // Keyed by pointer id, so the data outlives handlers that add pointers.
    PointerEventData& data = PointerFor(e.pointerId);
    data.Reset();
    // A count, not a flag: if a handler processes another event, the inner call must not clear
    // data the outer one still uses.
    ++_processing;
    switch (e.phase) {
        case PointerPhase::Down:
            // A press without a release in between: end the old press first.
            if (data.pressed()) ProcessUp(data, data.position());
            ProcessDown(data, e.position);
            break;
        case PointerPhase::Move:
            ProcessMove(data, e.position);
            break;
        case PointerPhase::Up:
            // Movement that comes with the release counts before it, so drags end where the finger left.
            if (data.pressed() && e.position != data.position()) ProcessMove(data, e.position);
            ProcessUp(data, e.position);
            break;
    }
    // Disabled by a handler: forget the pointers now that nothing refers to them.
    if (--_processing == 0 && !isActiveAndEnabled()) _pointers.clear();
}

// Sets up the gesture before any handler runs, so a handler's changes last: clearing
// useDragThreshold in OnInitializePotentialDrag makes the drag start at the first movement.
void EventSystem::ProcessDown(PointerEventData& data, Vector2 position) {
    data.SetDelta(Vector2::zero());
    data.SetPosition(position);
    data.SetPressPosition(position);
    data.SetEligibleForClick(true);
    data.SetUseDragThreshold(true);
    data.SetDragging(false);
    data.SetPressed(true);

    RaycastResult hit = RaycastFirst(position);
    data.SetPointerCurrentRaycast(hit);
    data.SetPointerPressRaycast(hit);
    Ref<GameObject> target(hit.gameObject);

    DeselectIfSelectionChanged(target.get());
    if (data.pointerEnter() != target.get()) HandlePointerExitAndEnter(data, target.get());

    GameObject* pressed = ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(
        target.get(), [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
    // Without a down handler the click handler takes the press, so an object that handles only
    // clicks can still match in ProcessUp.
    if (!pressed) pressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(target.get());
    data.SetPointerPress(pressed);
    data.SetRawPointerPress(target.get());

    // Chosen once at the press and kept until the release, so the drag keeps its receiver even
    // when the pointer leaves it.
    data.SetPointerDrag(ExecuteEvents::GetEventHandler<IDragHandler>(target.get()));
    if (GameObject* drag = data.pointerDrag())
        ExecuteEvents::Execute<IInitializePotentialDragHandler>(
            drag, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(data); });
}

void EventSystem::ProcessMove(PointerEventData& data, Vector2 position) {
    data.SetDelta(position - data.position());
    data.SetPosition(position);
    // With no press and hover off, only the position and delta are recorded, without the cost of a
    // raycast.
    if (!data.pressed() && !_hoverEnabled) return;
    RaycastResult hit = RaycastFirst(position);
    data.SetPointerCurrentRaycast(hit);
    HandlePointerExitAndEnter(data, hit.gameObject);
    if (data.pressed()) ProcessDrag(data);
}

void EventSystem::ProcessDrag(PointerEventData& data) {
    GameObject* drag = data.pointerDrag();
    if (!drag || !data.IsPointerMoving()) return;
    if (!data.dragging()) {
        float threshold = float(_pixelDragThreshold);
        Vector2 moved = data.position() - data.pressPosition();
        // Compares squared lengths. With a threshold of 10, a move of (6, 7) gives 85, below 100,
        // and waits; (6, 8) gives exactly 100 and starts the drag.
        if (data.useDragThreshold() && moved.sqrMagnitude() < threshold * threshold) return;
        ExecuteEvents::Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(data); });
        // Set after the handler, so dragging() is still false inside OnBeginDrag. OnDrag then
        // follows within the same move.
        data.SetDragging(true);
    }
    // A drag takes the press over from a different object: it gets its release now and no click.
    if (GameObject* press = data.pointerPress(); press && press != data.pointerDrag()) {
        ExecuteEvents::Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
        data.SetEligibleForClick(false);
        // With the press cleared, ProcessUp finds nothing to release or click. When one object
        // takes both press and drag this block is skipped, and a release over it can still click.
        data.SetPointerPress(nullptr);
        data.SetRawPointerPress(nullptr);
    }
    if (GameObject* d = data.pointerDrag())
        ExecuteEvents::Execute<IDragHandler>(d, [&](IDragHandler& h) { h.OnDrag(data); });
}

// Sends up, click and end drag in that order while the data still describes the gesture, and
// clears the press state only afterwards. Exit events come last.
void EventSystem::ProcessUp(PointerEventData& data, Vector2 position) {
    data.SetDelta(position - data.position());
    data.SetPosition(position);
    if (!data.pressed()) {
        if (_hoverEnabled) ProcessMove(data, position);
        return;
    }
    RaycastResult hit = RaycastFirst(position);
    data.SetPointerCurrentRaycast(hit);
    Ref<GameObject> target(hit.gameObject);

    Ref<GameObject> press(data.pointerPress());
    if (press)
        ExecuteEvents::Execute<IPointerUpHandler>(press.get(), [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
    GameObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(target.get());
    // The pressed object must also be the click handler under the release point: pressing a
    // button, sliding off it and letting go sends up but no click.
    if (press && press.get() == clickHandler && data.eligibleForClick())
        ExecuteEvents::Execute<IPointerClickHandler>(press.get(),
                                                    [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
    if (GameObject* drag = data.pointerDrag(); drag && data.dragging())
        ExecuteEvents::Execute<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.OnEndDrag(data); });

    data.SetPressed(false);
    data.SetEligibleForClick(false);
    data.SetPointerPress(nullptr);
    data.SetRawPointerPress(nullptr);
    data.SetPointerDrag(nullptr);
    data.SetDragging(false);

    if (_hoverEnabled) {
        if (data.pointerEnter() != target.get()) HandlePointerExitAndEnter(data, target.get());
    } else {
        HandlePointerExitAndEnter(data, nullptr);
    }
}

// Exits run from the old object upwards and stop below the common ancestor, then enters run from
// the new object upwards to the same limit. Going from one child of a panel to its sibling exits
// the first, enters the second and sends the panel nothing.
void EventSystem::HandlePointerExitAndEnter(PointerEventData& data, GameObject* newEnter) {
    if (!newEnter || !data.pointerEnter()) {
        ScratchList<Ref<GameObject>> hovered(_exitScratch);
        hovered.list = data.hovered();
        // Emptied before the handlers run, so OnPointerExit sees no hovered objects in this case.
        data.hovered().clear();
        for (const Ref<GameObject>& h : hovered.list)
            if (GameObject* o = h.get())
                ExecuteEvents::Execute<IPointerExitHandler>(o, [&](IPointerExitHandler& x) { x.OnPointerExit(data); });
        if (!newEnter) {
            data.SetPointerEnter(nullptr);
            return;
        }
    }
    if (data.pointerEnter() == newEnter) return;
    Ref<GameObject> target(newEnter);
    GameObject* common = FindCommonRoot(data.pointerEnter(), newEnter);
    if (GameObject* old = data.pointerEnter()) {
        // Collect first: exit handlers may reparent or deactivate objects.
        ScratchList<Ref<GameObject>> leaving(_exitScratch);
        for (GameObject* o = old; o && o != common; o = o->ParentObject()) leaving.list.emplace_back(o);
        for (const Ref<GameObject>& r : leaving.list) {
            std::erase_if(data.hovered(), [&](const Ref<GameObject>& h) { return h == r; });
            if (GameObject* o = r.get())
                ExecuteEvents::Execute<IPointerExitHandler>(o, [&](IPointerExitHandler& x) { x.OnPointerExit(data); });
        }
    }
    // Checked again because the exit handlers above may have destroyed the object about to be
    // entered.
    if (!target) return;
    data.SetPointerEnter(target.get());
    ScratchList<Ref<GameObject>> entering(_enterScratch);
    for (GameObject* o = target.get(); o && o != common; o = o->ParentObject()) entering.list.emplace_back(o);
    for (const Ref<GameObject>& r : entering.list) {
        // Added before its own handler runs, so OnPointerEnter finds the object already in the
        // hovered list.
        data.hovered().push_back(r);
        if (GameObject* o = r.get())
            ExecuteEvents::Execute<IPointerEnterHandler>(o, [&](IPointerEnterHandler& x) { x.OnPointerEnter(data); });
    }
}

// Compares the nearest select handler at or above the hit with the selection. A press inside the
// selected object keeps it selected, and a press elsewhere clears it; this step never selects
// anything new.
void EventSystem::DeselectIfSelectionChanged(GameObject* hit) {
    GameObject* selectable = ExecuteEvents::GetEventHandler<ISelectHandler>(hit);
    if (selectable != _selected.get()) SetSelectedGameObject(nullptr);
}

}  // namespace Engine::UI
