// Interface costs: rebuilding a 40-element canvas's draw list (everything
// dirty, one element dirty, a moved parent, nothing changed) and raycasting.
#include <benchmark/benchmark.h>

#include <vector>

#include "AllocationCounter.h"
#include "engine/core/World.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"

using namespace Engine;
using namespace Engine::UI;

namespace {

// Measures how long a canvas takes to bring its draw list up to date after different kinds of
// change, and how long a raycast takes. MakeScene resets the world, builds the layout and asks for
// the draw list once, so the first build stays out of the figures. Each benchmark then hands
// Measure a step that makes its change and calls drawBatches, or casts a ray. The pointers
// gathered here belong to the world, so a Scene is of no use after the next reset.
struct Scene {
    Canvas* canvas = nullptr;
    RectTransform* panel = nullptr;
    std::vector<Image*> images;
    EventSystem* events = nullptr;
};

// A screen-like layout: 40 images of every kind on a panel under a scaled canvas.
Scene MakeScene() {
    World::Reset();
    Screen::SetResolution(1080, 2340);
    Scene s;
    auto* root = GameObject::Create("Canvas", {.rectTransform = true});
    s.canvas = root->AddComponent<Canvas>();
    root->AddComponent<CanvasScaler>();
    root->AddComponent<GraphicRaycaster>();
    auto* panel = GameObject::Create("Panel", {.rectTransform = true});
    panel->transform()->SetParent(root->transform(), false);
    s.panel = dynamic_cast<RectTransform*>(panel->transform());
    // Anchors at opposite corners with a zero size delta make the panel as large as the canvas, so
    // its size follows the scaled canvas.
    s.panel->SetAnchorMin(Vector2(0, 0));
    s.panel->SetAnchorMax(Vector2(1, 1));
    s.panel->SetSizeDelta(Vector2(0, 0));
    for (int i = 0; i < 40; ++i) {
        auto* go = GameObject::Create("E", {.rectTransform = true});
        go->transform()->SetParent(panel->transform(), false);
        auto* rt = dynamic_cast<RectTransform*>(go->transform());
        rt->SetSizeDelta(Vector2(200, 80));
        // Four columns and ten rows, centred on the panel: x runs from -330 to 330 and y from -450
        // to 450. Steps of 220 and 100 against a size of 200 by 80 leave gaps of 20, so no two
        // images overlap.
        rt->SetAnchoredPosition(Vector2(float((i % 4) * 220 - 330), float((i / 4) * 100 - 450)));
        Image* img = go->AddComponent<Image>();
        // Ten images get a radial fill and ten a horizontal one; the other twenty keep the default
        // type.
        if (i % 4 == 1) {
            img->SetType(Image::Type::Filled);
            img->SetFillMethod(Image::FillMethod::Radial360);
            img->SetFillAmount(0.6f);
        } else if (i % 4 == 2) {
            img->SetType(Image::Type::Filled);
            img->SetFillMethod(Image::FillMethod::Horizontal);
            img->SetFillAmount(0.3f);
        }
        s.images.push_back(img);
    }
    s.events = GameObject::Create("EventSystem")->AddComponent<EventSystem>();
    s.canvas->drawBatches();
    return s;
}

// The step is a template parameter, so its call needs no wrapper that could allocate and spoil the
// count. Whatever the step does is both timed and counted.
template <class F> void Measure(benchmark::State& state, F&& step) {
    long allocs = 0;
    for (auto _ : state) {
        long before = BenchAlloc::Count();
        step();
        allocs += BenchAlloc::Count() - before;
    }
    state.counters["allocs_per_rebuild"] = benchmark::Counter(double(allocs) / double(state.iterations()));
}

void BM_Rebuild40AllDirty(benchmark::State& state) {
    Scene s = MakeScene();
    Measure(state, [&] {
        for (Image* img : s.images) img->SetVerticesDirty();
        benchmark::DoNotOptimize(s.canvas->drawBatches().data());
    });
}
BENCHMARK(BM_Rebuild40AllDirty)->Unit(benchmark::kMicrosecond);

void BM_Rebuild40OneDirty(benchmark::State& state) {
    Scene s = MakeScene();
    float amount = 0.0f;
    Measure(state, [&] {
        // The amount must differ from the previous one on every step, or there would be nothing to
        // rebuild. It climbs by 0.01 and returns to 0 once past 0.99.
        amount = amount > 0.99f ? 0.0f : amount + 0.01f;
        // Index 5 is a radial image (5 % 4 is 1), so its fill amount does shape what is drawn.
        s.images[5]->SetFillAmount(amount);  // a gauge moving every frame
        benchmark::DoNotOptimize(s.canvas->drawBatches().data());
    });
}
BENCHMARK(BM_Rebuild40OneDirty)->Unit(benchmark::kMicrosecond);

void BM_Rebuild40ParentMoved(benchmark::State& state) {
    Scene s = MakeScene();
    float x = 0.0f;
    Measure(state, [&] {
        // Goes 1, 2 and so on up to 101, then back to 0, so the panel moves on every step.
        x = x > 100.0f ? 0.0f : x + 1.0f;
        s.panel->SetAnchoredPosition(Vector2(x, 0));  // a sliding panel: re-placed, not regenerated
        benchmark::DoNotOptimize(s.canvas->drawBatches().data());
    });
}
BENCHMARK(BM_Rebuild40ParentMoved)->Unit(benchmark::kMicrosecond);

void BM_Rebuild40Unchanged(benchmark::State& state) {
    Scene s = MakeScene();
    Measure(state, [&] { benchmark::DoNotOptimize(s.canvas->drawBatches().data()); });
}
BENCHMARK(BM_Rebuild40Unchanged)->Unit(benchmark::kMicrosecond);

void BM_Raycast40(benchmark::State& state) {
    Scene s = MakeScene();
    // Kept outside the step so that its storage carries over from one raycast to the next.
    std::vector<RaycastResult> results;
    // Image 17 sits in column 1, row 4, at (-110, -50), near the middle of the grid.
    Vector2 p = EventSystem::ScreenPointOf(s.images[17]->rectTransform());
    Measure(state, [&] {
        s.events->RaycastAll(p, results);
        benchmark::DoNotOptimize(results.data());
    });
}
BENCHMARK(BM_Raycast40)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
