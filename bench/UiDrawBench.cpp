// An interface frame off-screen at the phone's 540 x 1170: 40 images over a
// camera's clear and 10 labels whose numbers change every frame. Reports the
// time per frame and the heap allocations per frame once warm, for the whole
// frame and for the interface's own part (labels, draw lists, drawing).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "AllocationCounter.h"
#include "engine/core/World.h"
#include "engine/platform/Screen.h"
#include "engine/platform/SdlBackend.h"
#include "engine/render/Camera.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/Renderer.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/UiCanvasRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

using namespace Engine;
using namespace Engine::UI;

namespace {

// Measures the cost of drawing an interface off-screen, once as part of a whole frame and once
// alone. Both benchmarks create the backend, build the same images and labels, and run 300 warm-up
// frames before counting allocations. Relabel gives the labels new numbers ahead of each draw, and
// the frame number runs on from warm-up into the measured loop, so the texts keep changing.
// Elements are placed by their lower-left corner, measured from the parent's lower-left corner.
GameObject* Element(Transform* parent, Vector2 min, Vector2 size) {
    auto* go = GameObject::Create("Element", {.rectTransform = true});
    go->transform()->SetParent(parent, false);
    auto* rt = dynamic_cast<RectTransform*>(go->transform());
    rt->SetAnchorMin(Vector2(0, 0));
    rt->SetAnchorMax(Vector2(0, 0));
    rt->SetPivot(Vector2(0, 0));
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(min);
    return go;
}

std::vector<Text*> BuildInterface() {
    GameObject* cam = GameObject::Create("Camera");
    cam->AddComponent<Camera>()->SetClearFlags(CameraClearFlags::SolidColor);
    auto* canvas = GameObject::Create("Canvas", {.rectTransform = true})->AddComponent<Canvas>();
    for (int i = 0; i < 40; ++i) {
        // Five columns and eight rows. The last image, 39, starts at (426, 920) and ends at (516,
        // 1020).
        auto* image = Element(canvas->transform(), Vector2(float(i % 5) * 104.0f + 10.0f, float(i / 5) * 120.0f + 80.0f),
                              Vector2(90, 100))
                          ->AddComponent<Image>();
        // Red rises and blue falls with i, reaching 0.98 and 0.02 at image 39. Beyond i = 40 they
        // would leave the range 0 to 1.
        image->SetColor(Color(0.2f + 0.02f * float(i), 0.4f, 0.8f - 0.02f * float(i), 0.9f));
    }
    std::vector<Text*> labels;
    for (int i = 0; i < 10; ++i) {
        // Rows step down by 90 from y = 1000 to 190; with a height of 80 that leaves 10 between
        // labels.
        auto* label = Element(canvas->transform(), Vector2(20, 1000.0f - float(i) * 90.0f), Vector2(500, 80))
                          ->AddComponent<Text>();
        label->SetFontSize(40);
        // Odd labels are outlined and even ones are not, so both kinds of text are in the
        // measurement.
        label->SetOutlineWidth(i % 2 ? 2.0f : 0.0f);
        labels.push_back(label);
    }
    return labels;
}

// Each label's number grows by 7 a frame and is 131 above that of the label before it. At frame
// 300 the last label shows 2100 + 1179 = 3279, padded on the left to five characters.
void Relabel(const std::vector<Text*>& labels, long frame) {
    for (std::size_t i = 0; i < labels.size(); ++i)
        labels[i]->SetTextFormat("残り {:>5} 点 x{}", frame * 7 + static_cast<long>(i) * 131, i + 1);
}

// A backend that cannot start throws; the error is turned into a skipped benchmark and a null
// pointer, on which the callers must return at once.
std::unique_ptr<SdlBackend> MakeBackend(benchmark::State& state) {
    try {
        SdlBackendOptions o;
        o.offscreen = true;
        return std::make_unique<SdlBackend>(o);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return nullptr;
    }
}

// The whole frame: updates, the scene, the interface, the picture presented.
void BM_UiFrame(benchmark::State& state) {
    // Declared first so that it is destroyed last, after World::Reset has run at the end of the
    // function.
    auto backend = MakeBackend(state);
    if (!backend) return;
    if (!Text::defaultFont()) {
        state.SkipWithError("no system font for labels");
        return;
    }
    World::Reset();
    auto labels = BuildInterface();
    long frame = 0;
    for (; frame < 300; ++frame) {  // warm the atlas, the buffers and every pool
        Relabel(labels, frame);
        World::Get().Step(1.0f / 60.0f);
        backend->EndFrame();
    }
    long allocs = 0;
    for (auto _ : state) {
        const long before = BenchAlloc::Count();
        Relabel(labels, frame++);
        World::Get().Step(1.0f / 60.0f);
        backend->EndFrame();
        allocs += BenchAlloc::Count() - before;
        // Finish comes after the count is taken but inside the loop: its time belongs to the
        // frame, its allocations do not.
        GraphicsDevice::Finish();
    }
    state.counters["allocs_per_frame"] = benchmark::Counter(double(allocs) / double(state.iterations()));
    state.counters["ui_draw_calls"] = double(UiCanvasRenderer::drawCallCount());
    state.counters["ui_batches"] = double(UiCanvasRenderer::batchCount());
    World::Reset();
}
BENCHMARK(BM_UiFrame)->Unit(benchmark::kMicrosecond);

// The interface's part alone: labels rewritten, draw lists rebuilt and the
// overlay drawn over the last frame.
void BM_UiDrawOnly(benchmark::State& state) {
    auto backend = MakeBackend(state);
    if (!backend) return;
    if (!Text::defaultFont()) {
        state.SkipWithError("no system font for labels");
        return;
    }
    World::Reset();
    auto labels = BuildInterface();
    // One full step makes the renderer produce the frame texture that is fetched next; without it
    // there would be nothing to draw onto.
    World::Get().Step(1.0f / 60.0f);
    std::shared_ptr<RenderTexture> frameTexture = Renderer::frameTexture();
    if (!frameTexture) {
        state.SkipWithError("no frame drawn");
        return;
    }
    long frame = 0;
    for (; frame < 300; ++frame) {
        Relabel(labels, frame);
        // Draws onto the same texture each time, with no world step and no EndFrame, so updates,
        // scene and presenting stay out of the figures.
        UiCanvasRenderer::DrawOverlayCanvases(*frameTexture);
    }
    long allocs = 0;
    for (auto _ : state) {
        const long before = BenchAlloc::Count();
        Relabel(labels, frame++);
        UiCanvasRenderer::DrawOverlayCanvases(*frameTexture);
        allocs += BenchAlloc::Count() - before;
        GraphicsDevice::Finish();
    }
    state.counters["allocs_per_frame"] = benchmark::Counter(double(allocs) / double(state.iterations()));
    World::Reset();
}
BENCHMARK(BM_UiDrawOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
