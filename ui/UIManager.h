#pragma once
#include <string>
#include <type_traits>
#include <vector>

#include "core/SingletonBehaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/reflect/FieldList.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "ui/CanvasType.h"
#include "ui/Locker.h"
#include "ui/PanelBase.h"

namespace Quillmoor {

// The single owner of the 2D interface: its two cameras, the root canvas and
// one child canvas per layer, the registry of live panels (kept in ascending
// priority), and the global input lock that every framework button consults.
// The scene holds one instance of its template; instance() finds it.
class UIManager : public SingletonBehaviour<UIManager> {
    ENGINE_COMPONENT(UIManager, BehaviourBase)
public:
    static constexpr const char* kPanelPathPrefix = "Prefabs/UI/";

    UIManager();

    // Start-up hook; there is nothing to prepare.
    void Setup() {}

    // A new manager from "Prefabs/UI/UIManager", named "UIManager"; null when
    // the template is missing or carries no manager.
    static UIManager* LoadInstance();

    Engine::Camera* BgCamera() const { return _bgCamera.get(); }
    Engine::UI::Canvas* BgCanvas() const { return _bgCanvas.get(); }
    void SetBgCanvas(Engine::UI::Canvas* canvas) { _bgCanvas = canvas; }
    Engine::Camera* uiCamera() const { return _uiCamera.get(); }
    Engine::UI::Canvas* rootCanvas() const { return _rootCanvas.get(); }
    void SetRootCanvas(Engine::UI::Canvas* canvas) { _rootCanvas = canvas; }
    Engine::UI::CanvasScaler* rootCanvasScaler() const { return _rootCanvasScaler.get(); }
    void SetRootCanvasScaler(Engine::UI::CanvasScaler* scaler) { _rootCanvasScaler = scaler; }
    Engine::UI::Canvas* mainCanvas() const { return _mainCanvas.get(); }
    void SetMainCanvas(Engine::UI::Canvas* canvas) { _mainCanvas = canvas; }
    Engine::UI::Canvas* dialogCanvas() const { return _dialogCanvas.get(); }
    void SetDialogCanvas(Engine::UI::Canvas* canvas) { _dialogCanvas = canvas; }
    Engine::UI::Canvas* overlayCanvas() const { return _overlayCanvas.get(); }
    void SetOverlayCanvas(Engine::UI::Canvas* canvas) { _overlayCanvas = canvas; }
    Engine::UI::Canvas* systemMainCanvas() const { return _systemMainCanvas.get(); }
    Engine::UI::Canvas* systemDialogCanvas() const { return _systemDialogCanvas.get(); }
    Engine::UI::Canvas* systemOverlayCanvas() const { return _systemOverlayCanvas.get(); }

    Locker& InputLocker() { return _inputLocker; }
    const Locker& InputLocker() const { return _inputLocker; }

    // The canvas of a layer; null for Debug and for values outside the enumeration.
    Engine::UI::Canvas* GetCanvas(CanvasType canvasType) const;

    // The panel of class T from "Prefabs/UI/" + T's class name.
    template <class T> T* CreatePanel(CanvasType canvasType) {
        return CreatePanel<T>(kPanelPathPrefix + T::StaticTypeInfo().name(), canvasType);
    }
    template <class T> T* CreatePanel(const std::string& path, CanvasType canvasType) {
        Engine::Transform* parent = CanvasTransform(canvasType);
        if (!parent) {
            Engine::Log::Warning("Panel has no canvas to go on! path = " + path);
            return nullptr;
        }
        return CreatePanel<T>(path, parent);
    }
    // Instantiates the template at `path` under `parent`, registers the panel
    // and reorders the registry. Null (with a warning naming the path, and
    // nothing left in the scene) when the template is missing or its root
    // carries no T.
    template <class T> T* CreatePanel(const std::string& path, Engine::Transform* parent) {
        static_assert(std::is_base_of_v<PanelBase, T>, "panels derive from PanelBase");
        Engine::GameObject* obj = InstantiatePanelObject(path, parent);
        if (!obj) return nullptr;
        T* panel = obj->GetComponent<T>();
        if (!panel) {
            Engine::Log::Warning("Panel component not found! path = " + path);
            Engine::Object::DestroyImmediate(obj);
            return nullptr;
        }
        RegisterPanel(panel);
        return panel;
    }

    // The first registered T in priority order, and with `targetName` as its
    // object's name unless that is empty.
    template <class T> T* GetPanel(const std::string& targetName = "") const {
        for (const auto& ref : _panels) {
            auto* panel = dynamic_cast<T*>(ref.get());
            if (!panel) continue;
            if (!targetName.empty() && panel->gameObject()->name() != targetName) continue;
            return panel;
        }
        return nullptr;
    }

    // Removes `panel` from the registry and destroys its object at the end of
    // the frame; an unregistered panel is destroyed all the same.
    void DestroyPanel(PanelBase* panel);
    template <class T> void DestroyPanel() {
        if (T* panel = GetPanel<T>()) DestroyPanel(panel);
    }
    void DestroyAllPanel();

    // The registered panels in priority order.
    std::vector<PanelBase*> panels() const;

    // Offers the back key to the open panels from the front: by layer, then
    // from the last in priority order, until one takes it (PanelBase::OnBackKey).
    // True when one did, or when the input lock holds (the key is then
    // dropped, as a press would be).
    bool HandleBackKey();

    // A stretched layer canvas named `name` under the root canvas.
    Engine::UI::Canvas* CreateCanvas(const std::string& name);

    bool ScreenPointToLocalPointInRectangle(Engine::Vector2 screenPoint, Engine::Vector2& anchoredPos) const;
    bool ScreenPointToWorldPointInRectangle(Engine::Vector2 screenPoint, Engine::Vector3& worldPos) const;

private:
    Engine::Transform* CanvasTransform(CanvasType canvasType) const;
    Engine::GameObject* InstantiatePanelObject(const std::string& path, Engine::Transform* parent);
    void RegisterPanel(PanelBase* panel);

    Engine::Ref<Engine::Camera> _bgCamera;
    Engine::Ref<Engine::UI::Canvas> _bgCanvas;
    Engine::Ref<Engine::Camera> _uiCamera;
    Engine::Ref<Engine::UI::Canvas> _rootCanvas;
    Engine::Ref<Engine::UI::CanvasScaler> _rootCanvasScaler;
    std::vector<Engine::Ref<PanelBase>> _panels;
    Engine::Ref<Engine::UI::Canvas> _mainCanvas;
    Engine::Ref<Engine::UI::Canvas> _dialogCanvas;
    Engine::Ref<Engine::UI::Canvas> _overlayCanvas;
    Engine::Ref<Engine::UI::Canvas> _systemMainCanvas;
    Engine::Ref<Engine::UI::Canvas> _systemDialogCanvas;
    Engine::Ref<Engine::UI::Canvas> _systemOverlayCanvas;
    Locker _inputLocker;

    static void DeclareFields(Engine::FieldList<UIManager>& f);
};

}  // namespace Quillmoor
