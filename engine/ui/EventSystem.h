#pragma once
#include "engine/reflect/TypeInfo.h"
#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Ref.h"
#include "engine/input/PointerEvent.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RaycastResult.h"

namespace Engine::UI {

class GraphicRaycaster;

// Turns the frame's pointer events into interface events. The current event
// system handles, in the Input stage of each frame (after Input has applied
// the frame's events), every pointer event of that frame in arrival order:
// it raycasts the canvases and delivers enter, exit, down, up, click and drag
// events to the nearest handlers above the hit graphic.
//
// Touch semantics by default: a pointer enters what it touches at the press,
// follows it while held and exits at the release, so a tap on a button gives
// enter, down, up, click, exit. A click needs the release over the same click
// handler that took the press. With hover on (a mouse), moves without a press
// send enter and exit too, and a release does not exit.
class EventSystem : public Behaviour {
    ENGINE_COMPONENT(EventSystem, Behaviour)

public:
    // The first enabled event system, or null.
    static EventSystem* current();

    GameObject* currentSelectedGameObject() const { return _selected.get(); }
    // Deselects the old object and selects `selected` (null: nothing).
    void SetSelectedGameObject(GameObject* selected);
    bool alreadySelecting() const { return _alreadySelecting; }

    // Screen pixels a pressed pointer moves before a drag begins.
    int pixelDragThreshold() const { return _pixelDragThreshold; }
    void SetPixelDragThreshold(int pixels) { _pixelDragThreshold = pixels < 0 ? 0 : pixels; }
    bool hoverEnabled() const { return _hoverEnabled; }
    void SetHoverEnabled(bool on) { _hoverEnabled = on; }

    // Every raycast hit under `screenPoint`, front to back.
    void RaycastAll(Vector2 screenPoint, std::vector<RaycastResult>& results) const;
    // Whether the pointer is over an interface object (the last object it entered).
    bool IsPointerOverGameObject(int pointerId = 0) const;
    // The pointer's tracked state, or null for a pointer never seen.
    const PointerEventData* pointerData(int pointerId) const;

    // The centre of `rect` on screen, in the pixels pointer events use: queue a
    // press and a release there to click the element as a finger would.
    static Vector2 ScreenPointOf(const RectTransform* rect);

    // Handles one pointer event now. The frame's events come through here.
    void ProcessPointerEvent(const PointerEvent& e);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    PointerEventData& PointerFor(int pointerId);
    RaycastResult RaycastFirst(Vector2 screenPoint) const;
    void ProcessDown(PointerEventData& data, Vector2 position);
    void ProcessMove(PointerEventData& data, Vector2 position);
    void ProcessUp(PointerEventData& data, Vector2 position);
    void ProcessDrag(PointerEventData& data);
    void HandlePointerExitAndEnter(PointerEventData& data, GameObject* newEnter);
    void DeselectIfSelectionChanged(GameObject* hit);
    static void ProcessFrame();

    // Borrows a kept list for the length of a call and hands it back empty
    // with its storage, so presses do not touch the heap. A nested call finds
    // the kept list taken and starts a fresh one.
    template <class T> struct ScratchList {
        std::vector<T>& home;
        std::vector<T> list;
        explicit ScratchList(std::vector<T>& kept) : home(kept), list(std::move(kept)) { list.clear(); }
        ~ScratchList() {
            list.clear();
            if (list.capacity() > home.capacity()) home = std::move(list);
        }
        ScratchList(const ScratchList&) = delete;
        ScratchList& operator=(const ScratchList&) = delete;
    };

    std::vector<std::unique_ptr<PointerEventData>> _pointers;
    mutable std::vector<GraphicRaycaster*> _raycasterScratch;
    mutable std::vector<RaycastResult> _resultScratch;
    std::vector<Ref<GameObject>> _exitScratch;
    std::vector<Ref<GameObject>> _enterScratch;
    Ref<GameObject> _selected;
    bool _alreadySelecting = false;
    int _pixelDragThreshold = 10;
    bool _hoverEnabled = false;
    int _processing = 0;  // handlers running: pointer data must stay put

    static void DeclareFields(FieldList<EventSystem>& f);
};

}  // namespace Engine::UI
