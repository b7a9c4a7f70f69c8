#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"

namespace UiTest {

using namespace Engine;
using namespace Engine::UI;

// A fresh world with a 1080 x 1920 screen: canvases there map one canvas unit
// to one pixel, which keeps expected positions readable.
class UiWorld : public TestSupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Screen::SetResolution(1080, 1920);
    }

    static void Frame() { World::Get().Step(1.0f / 60.0f); }

    // A root canvas with a raycaster (and a scaler when asked).
    static Canvas* MakeCanvas(const std::string& name = "Canvas", bool scaler = false) {
        auto* go = GameObject::Create(name, {.rectTransform = true});
        auto* canvas = go->AddComponent<Canvas>();
        if (scaler) go->AddComponent<CanvasScaler>();
        go->AddComponent<GraphicRaycaster>();
        return canvas;
    }

    static EventSystem* MakeEventSystem() { return GameObject::Create("EventSystem")->AddComponent<EventSystem>(); }

    static RectTransform* RT(GameObject* go) { return dynamic_cast<RectTransform*>(go->transform()); }

    // An element under `parent` anchored at a point (min == max) with its pivot centred.
    static GameObject* MakeElement(const std::string& name, Transform* parent, Vector2 anchor, Vector2 position,
                                   Vector2 size) {
        auto* go = GameObject::Create(name, {.rectTransform = true});
        go->transform()->SetParent(parent, false);
        RectTransform* rt = RT(go);
        rt->SetAnchorMin(anchor);
        rt->SetAnchorMax(anchor);
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(position);
        return go;
    }

    static Image* MakeImage(const std::string& name, Transform* parent, Vector2 position, Vector2 size) {
        return MakeElement(name, parent, Vector2(0.5f, 0.5f), position, size)->AddComponent<Image>();
    }

    static void Tap(Vector2 p, int id = 0) {
        Input::QueuePointer({id, PointerPhase::Down, p});
        Input::QueuePointer({id, PointerPhase::Up, p});
    }
};

}  // namespace UiTest
