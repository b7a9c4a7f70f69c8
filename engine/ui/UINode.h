#pragma once

namespace Engine {
class GameObject;
}

namespace Engine::UI {

class Canvas;
class CanvasGroup;
class Graphic;
class RectMask2D;

// What the canvas walks need to know about one interface object, kept up to
// date by the components themselves: finding them through the object's
// component list costs a failed dynamic_cast per component and type, which
// dominated rebuilds. Canvases are listed from creation to destruction (a
// disabled one still hides its subtree); the others while enabled.
struct UINode {
    Canvas* canvas = nullptr;
    CanvasGroup* group = nullptr;
    RectMask2D* mask = nullptr;
    Graphic* graphic = nullptr;

    // The node of `object`, or null when it carries none of these.
    static const UINode* Find(const GameObject* object);
    // `on` lists the component; off unlists it if it is the one listed.
    static void SetCanvas(GameObject* object, Canvas* c, bool on);
    static void SetGroup(GameObject* object, CanvasGroup* g, bool on);
    static void SetMask(GameObject* object, RectMask2D* m, bool on);
    static void SetGraphic(GameObject* object, Graphic* g, bool on);
};

}  // namespace Engine::UI
