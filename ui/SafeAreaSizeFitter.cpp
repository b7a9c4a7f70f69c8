/*
 * Fits a rectangle to the screen's safe area by measuring it at full parent size, converting the
 * safe area's corners into its local space and insetting the chosen edges. Start caches the
 * canvas, fits once and records the hierarchy; Update then compares parent and children with that
 * record and refits when they differ. Setup has to run before Stretch, which does nothing without
 * a rect, a root canvas and a camera.
 */
#include "ui/SafeAreaSizeFitter.h"

#include "engine/platform/Screen.h"
#include "engine/reflect/FieldCodec.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransformUtility.h"

namespace Quillmoor {

namespace {

// Vectors closer than this count as equal, so a fit that changes nothing
// leaves the rect (and its subtree's layout) untouched.
bool Differs(Engine::Vector2 a, Engine::Vector2 b) { return (a - b).sqrMagnitude() >= 1e-10f; }

}  // namespace

void RegisterSafeAreaTypes() { Engine::TypeRegistry::Register<SafeAreaSizeFitter>(); }

void SafeAreaSizeFitter::Setup() {
    _myRectTransform = dynamic_cast<Engine::RectTransform*>(transform());
    auto* canvas = GetComponentInParent<Engine::UI::Canvas>();
    _rootCanvas = canvas ? canvas->rootCanvas() : nullptr;
}

void SafeAreaSizeFitter::Stretch() {
    Engine::UI::Canvas* root = _rootCanvas.get();
    if (!_myRectTransform || !root) return;
    const Engine::Camera* camera =
        root->renderMode() == Engine::UI::RenderMode::ScreenSpaceCamera ? root->worldCamera() : nullptr;
    if (!camera) return;

    Engine::RectTransform* rt = _myRectTransform;
    // Back to the parent's full area first: the insets below are measured from it, and those of an
    // earlier fit would otherwise distort the measurement.
    rt->SetAnchorMin({0.0f, 0.0f});
    rt->SetAnchorMax({1.0f, 1.0f});
    rt->SetAnchoredPosition({0.0f, 0.0f});
    rt->SetSizeDelta({0.0f, 0.0f});
    rt->ForceUpdateRectTransforms();
    const Engine::Rect full = rt->rect();
    const float w = full.width, h = full.height;

    const Engine::Rect safe = Engine::Screen::safeArea();
    const float sw = float(Engine::Screen::width()), sh = float(Engine::Screen::height());
    // Dividing by the screen size turns pixels into viewport fractions, which the camera maps to
    // its own screen points: a safe area starting at y 100 on a screen 2000 high gives 0.05.
    const Engine::Vector3 p0 = camera->ViewportToScreenPoint({safe.x / sw, safe.y / sh, 0.0f});
    const Engine::Vector3 p1 = camera->ViewportToScreenPoint({(safe.x + safe.width) / sw, (safe.y + safe.height) / sh, 0.0f});
    Engine::Vector2 l0, l1;
    Engine::UI::RectTransformUtility::ScreenPointToLocalPointInRectangle(rt, {p0.x, p0.y}, l0);
    Engine::UI::RectTransformUtility::ScreenPointToLocalPointInRectangle(rt, {p1.x, p1.y}, l1);

    Engine::Vector2 position{0.0f, 0.0f}, size{0.0f, 0.0f};
    if (top) {
        // With h = 2000 and the safe top at l1.y = 900, d is 100: the centre drops by 50 and the
        // height shrinks by 100, so the top edge lands on 900 while the bottom stays at -1000. The
        // other edges work alike, and opposite edges add up.
        const float d = h / 2 - l1.y;
        position.y -= d / 2;
        size.y -= d;
    }
    if (bottom) {
        const float e = l0.y + h / 2;
        position.y += e / 2;
        size.y -= e;
    }
    if (left) {
        const float e = l0.x + w / 2;
        position.x += e / 2;
        size.x -= e;
    }
    if (right) {
        const float d = w / 2 - l1.x;
        position.x -= d / 2;
        size.x -= d;
    }
    if (Differs(rt->anchoredPosition(), position)) rt->SetAnchoredPosition(position);
    if (Differs(rt->sizeDelta(), size)) rt->SetSizeDelta(size);
}

void SafeAreaSizeFitter::Awake() {
    Engine::Behaviour::Awake();
    // Room for the children's list when the object wakes (a panel made
    // ahead), not when it first runs (in a frame of play).
    _lastChildren.reserve(static_cast<std::size_t>(transform()->childCount()) + 4);
}

void SafeAreaSizeFitter::Start() {
    Setup();
    Stretch();
    // Recorded after the fit so that the first Update does not take the existing children for a
    // change and fit again.
    RememberHierarchy();
}

void SafeAreaSizeFitter::Update() {
    WatchHierarchy();
    if (_rootCanvas && _isDirty) {
        Stretch();
        _isDirty = false;
    }
}

void SafeAreaSizeFitter::RememberHierarchy() {
    const Engine::Transform* t = transform();
    _lastParent = t->parent() ? t->parent()->id() : Engine::ObjectId{};
    _lastChildren.clear();
    for (int i = 0; i < t->childCount(); ++i) _lastChildren.push_back(t->GetChild(i)->id());
}

void SafeAreaSizeFitter::WatchHierarchy() {
    const Engine::Transform* t = transform();
    // The counts are compared before the ids: the loop below runs only when they match, which
    // keeps its index inside _lastChildren. A mere reordering of children also counts as a change.
    bool changed = (t->parent() ? t->parent()->id() : Engine::ObjectId{}) != _lastParent ||
                   static_cast<std::size_t>(t->childCount()) != _lastChildren.size();
    for (int i = 0; !changed && i < t->childCount(); ++i) changed = t->GetChild(i)->id() != _lastChildren[std::size_t(i)];
    if (!changed) return;
    _isDirty = true;
    RememberHierarchy();
}

void SafeAreaSizeFitter::DeclareFields(Engine::FieldList<SafeAreaSizeFitter>& f) {
    f.Add("top", &SafeAreaSizeFitter::top)
        .Add("bottom", &SafeAreaSizeFitter::bottom)
        .Add("left", &SafeAreaSizeFitter::left)
        .Add("right", &SafeAreaSizeFitter::right);
}

}  // namespace Quillmoor
