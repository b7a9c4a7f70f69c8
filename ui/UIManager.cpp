/*
 * Creates panels from templates, keeps them in one list sorted by priority and passes the back key
 * to them from front to back. InstantiatePanelObject makes the object, and RegisterPanel resets
 * its transform, sorts it into the list and renumbers the siblings so that drawing order follows
 * priority. The list holds references that turn null when a panel is destroyed elsewhere, so its
 * users skip or sweep out dead entries before touching a panel. The canvases come from the
 * manager's own template or from CreateCanvas, and point conversions work against the root canvas.
 */
#include "ui/UIManager.h"

#include <algorithm>

#include "assets/AssetManager.h"
#include "engine/content/Resources.h"
#include "engine/core/RectTransform.h"
#include "engine/reflect/FieldCodec.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/RectTransformUtility.h"

namespace Quillmoor {

namespace {
constexpr const char* kCloneSuffix = "(Clone)";

std::string WithoutCloneSuffix(std::string name) {
    const std::string suffix = kCloneSuffix;
    // Repeats until no suffix is left, wherever it stands: "Panel(Clone)(Clone)" becomes "Panel".
    for (auto at = name.find(suffix); at != std::string::npos; at = name.find(suffix)) name.erase(at, suffix.size());
    return name;
}
}  // namespace

UIManager::UIManager() { _panels.reserve(16); }

void UIManager::DeclareFields(Engine::FieldList<UIManager>& f) {
    f.Add("_bgCamera", &UIManager::_bgCamera)
        .Add("_bgCanvas", &UIManager::_bgCanvas)
        .Add("_uiCamera", &UIManager::_uiCamera)
        .Add("_rootCanvas", &UIManager::_rootCanvas)
        .Add("_rootCanvasScaler", &UIManager::_rootCanvasScaler)
        .Add("_mainCanvas", &UIManager::_mainCanvas)
        .Add("_dialogCanvas", &UIManager::_dialogCanvas)
        .Add("_overlayCanvas", &UIManager::_overlayCanvas)
        .Add("_systemMainCanvas", &UIManager::_systemMainCanvas)
        .Add("_systemDialogCanvas", &UIManager::_systemDialogCanvas)
        .Add("_systemOverlayCanvas", &UIManager::_systemOverlayCanvas);
}

UIManager* UIManager::LoadInstance() {
    auto source = Engine::Resources::Load<Engine::GameObject>("Prefabs/UI/UIManager");
    if (!source) {
        Engine::Log::Warning("Load Failed! path = Prefabs/UI/UIManager");
        return nullptr;
    }
    Engine::GameObject* obj = Engine::GameObject::Instantiate(source.get(), nullptr);
    obj->SetName("UIManager");
    // Null as well when the template's root object carries no UIManager, so callers must check the
    // result.
    return obj->GetComponent<UIManager>();
}

Engine::UI::Canvas* UIManager::GetCanvas(CanvasType canvasType) const {
    switch (canvasType) {
        case CanvasType::Bg: return BgCanvas();
        case CanvasType::Main: return mainCanvas();
        case CanvasType::Dialog: return dialogCanvas();
        case CanvasType::Overlay: return overlayCanvas();
        case CanvasType::System: return systemMainCanvas();
        case CanvasType::SystemDialog: return systemDialogCanvas();
        default: return nullptr;
    }
}

Engine::Transform* UIManager::CanvasTransform(CanvasType canvasType) const {
    Engine::UI::Canvas* canvas = GetCanvas(canvasType);
    return canvas ? canvas->transform() : nullptr;
}

Engine::GameObject* UIManager::InstantiatePanelObject(const std::string& path, Engine::Transform* parent) {
    AssetManager* assets = AssetManager::instance();
    if (!assets) {
        Engine::Log::Warning("No asset manager to load the panel! path = " + path);
        return nullptr;
    }
    // No callbacks are passed; the asset is asked for on the next line, so it has to be available
    // once Load returns, or the panel is reported as failed.
    assets->Load<Engine::GameObject>(path, nullptr, nullptr);
    auto request = assets->GetAsset<Engine::GameObject>(path);
    const Engine::GameObject* source = request ? request->Get().get() : nullptr;
    if (!source) {
        Engine::Log::Warning("Load Failed! path = " + path);
        return nullptr;
    }
    Engine::GameObject* obj = Engine::GameObject::Instantiate(source, parent);
    obj->SetName(WithoutCloneSuffix(obj->name()));
    return obj;
}

void UIManager::RegisterPanel(PanelBase* panel) {
    Engine::Transform* t = panel->transform();
    t->SetLocalScale(Engine::Vector3(1.0f, 1.0f, 1.0f));
    t->SetLocalRotation(Engine::Quaternion::identity());
    t->SetLocalPosition(Engine::Vector3(0.0f, 0.0f, 0.0f));

    // Dead references must go before the sort and the renumbering, since both dereference every
    // entry.
    std::erase_if(_panels, [](const Engine::Ref<PanelBase>& p) { return !p; });
    _panels.emplace_back(panel);
    // Stable, so panels of equal priority keep their order of registration and the newest comes
    // last among them: adding a 0 to priorities 0 and 5 gives old 0, new 0, 5.
    std::stable_sort(_panels.begin(), _panels.end(), [](const Engine::Ref<PanelBase>& a, const Engine::Ref<PanelBase>& b) {
        return a->Priority() < b->Priority();
    });
    // One counter over every canvas: a position past a parent's last child
    // lands on the last child, so each canvas still ends up in ascending order.
    int index = 0;
    for (const auto& p : _panels) p->transform()->SetSiblingIndex(index++);
}

bool UIManager::HandleBackKey() {
    // A locked interface reports the key as taken, so the caller does not act on it either.
    if (_inputLocker.IsLock()) return true;
    // A copy: a panel that takes the key may close or create panels.
    const std::vector<Engine::Ref<PanelBase>> panels = _panels;
    // Counts down through the CanvasType values, so their numeric order decides which canvas is
    // asked first; a new value above SystemDialog would not be visited.
    for (int layer = static_cast<int>(CanvasType::SystemDialog); layer >= 0; --layer) {
        Engine::Transform* canvas = CanvasTransform(static_cast<CanvasType>(layer));
        if (!canvas) continue;
        // The list ascends by priority, so walking it backwards asks the frontmost panel of the
        // canvas first.
        for (auto it = panels.rbegin(); it != panels.rend(); ++it) {
            PanelBase* panel = it->get();
            // The reference is checked anew at each step because a panel asked earlier may have
            // destroyed this one. Only direct children of the canvas count as being on its layer.
            if (!panel || panel->transform()->parent() != canvas) continue;
            if (!panel->gameObject()->activeInHierarchy() || !panel->isActiveAndEnabled()) continue;
            if (panel->OnBackKey()) return true;
        }
    }
    return false;
}

void UIManager::DestroyPanel(PanelBase* panel) {
    if (!panel) return;
    // The panel leaves the list before its object is destroyed, so later sorts and key presses no
    // longer meet it. A panel that was never registered is destroyed all the same.
    std::erase_if(_panels, [panel](const Engine::Ref<PanelBase>& p) { return !p || p.get() == panel; });
    Engine::Object::Destroy(panel->gameObject());
}

void UIManager::DestroyAllPanel() {
    // Iterates over a copy because DestroyPanel erases from _panels, which would invalidate the
    // loop's iterators.
    const auto copy = _panels;
    for (const auto& p : copy)
        if (p) DestroyPanel(p.get());
    _panels.clear();
}

std::vector<PanelBase*> UIManager::panels() const {
    std::vector<PanelBase*> out;
    for (const auto& p : _panels)
        if (p) out.push_back(p.get());
    return out;
}

Engine::UI::Canvas* UIManager::CreateCanvas(const std::string& name) {
    // Created inactive and switched on only at the end, so the canvas first becomes active with
    // its raycaster, parent and stretched rect already in place.
    auto* obj = Engine::GameObject::Create(name, {.rectTransform = true, .active = false});
    auto* canvas = obj->AddComponent<Engine::UI::Canvas>();
    obj->AddComponent<Engine::UI::GraphicRaycaster>();
    obj->transform()->SetParent(_rootCanvas ? _rootCanvas->transform() : nullptr, false);
    auto* rt = dynamic_cast<Engine::RectTransform*>(obj->transform());
    rt->SetAnchorMin(Engine::Vector2(0.0f, 0.0f));
    rt->SetAnchorMax(Engine::Vector2(1.0f, 1.0f));
    rt->SetAnchoredPosition(Engine::Vector2(0.0f, 0.0f));
    rt->SetSizeDelta(Engine::Vector2(0.0f, 0.0f));
    rt->SetLocalPosition(Engine::Vector3(0.0f, 0.0f, 0.0f));
    rt->SetLocalScale(Engine::Vector3(1.0f, 1.0f, 1.0f));
    obj->SetActive(true);
    return canvas;
}

bool UIManager::ScreenPointToLocalPointInRectangle(Engine::Vector2 screenPoint, Engine::Vector2& anchoredPos) const {
    const Engine::RectTransform* rt = _rootCanvas ? _rootCanvas->rectTransform() : nullptr;
    if (!rt) {
        // The output is zeroed on this path, so a caller that ignores the result still reads a
        // defined point.
        anchoredPos = Engine::Vector2(0.0f, 0.0f);
        return false;
    }
    return Engine::UI::RectTransformUtility::ScreenPointToLocalPointInRectangle(rt, screenPoint, anchoredPos);
}

bool UIManager::ScreenPointToWorldPointInRectangle(Engine::Vector2 screenPoint, Engine::Vector3& worldPos) const {
    const Engine::RectTransform* rt = _rootCanvas ? _rootCanvas->rectTransform() : nullptr;
    // The camera is only a precondition: the conversion itself receives just the rect and the
    // point.
    if (!_uiCamera || !rt) {
        worldPos = Engine::Vector3(0.0f, 0.0f, 0.0f);
        return false;
    }
    return Engine::UI::RectTransformUtility::ScreenPointToWorldPointInRectangle(rt, screenPoint, worldPos);
}

}  // namespace Quillmoor
