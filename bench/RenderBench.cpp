// Frames per second of the renderer off-screen at the phone's 540 x 1170:
// 30 lit meshes, one directional light, one camera, the picture presented to
// the (hidden) window and the GPU drained every frame so that the time is
// the whole frame's.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/World.h"
#include "engine/platform/SdlBackend.h"
#include "engine/render/Camera.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"

using namespace Engine;

namespace {

// Lays the meshes out in rows of five centred on x = 0, filling upwards from y = -3.0. Index 7 is
// column 2 of row 1, so it sits at (0, -1.7, 0). A count of 0 leaves just the camera and the
// light.
void BuildScene(int meshes) {
    GameObject* cam = GameObject::Create("Camera");
    cam->transform()->SetPosition({0, 2, -12});
    cam->transform()->LookAt(Vector3::zero());
    cam->AddComponent<Camera>()->SetClearFlags(CameraClearFlags::SolidColor);
    GameObject* sun = GameObject::Create("Sun");
    sun->transform()->SetRotation(Quaternion::Euler(50, 30, 0));
    sun->AddComponent<Light>();
    auto shader = Shader::Find("Shaders/Lit");
    // Both shapes are made once and shared: even indices take the cube, odd ones the sphere.
    auto cube = Mesh::CreateCube(), sphere = Mesh::CreateSphere(0.5f, 12);
    for (int i = 0; i < meshes; ++i) {
        GameObject* o = GameObject::Create("Mesh");
        o->transform()->SetPosition({static_cast<float>(i % 5) * 1.6f - 3.2f, static_cast<float>(i / 5) * 1.3f - 3.0f, 0});
        o->transform()->SetRotation(Quaternion::Euler(static_cast<float>(i * 17), static_cast<float>(i * 29), 0));
        o->AddComponent<MeshFilter>()->SetSharedMesh(i % 2 ? sphere : cube);
        // Each object gets a material of its own, because the colour shifts with the index: red
        // runs from 0.3 to 0.88 over 30 meshes. Red would pass 1 above index 35.
        auto m = Material::Create(shader);
        m->SetColor(Color(0.3f + 0.02f * i, 0.5f, 0.9f - 0.02f * i, 1));
        o->AddComponent<MeshRenderer>()->SetSharedMaterial(m);
    }
}

void BM_OffscreenFrame(benchmark::State& state) {
    // Declared outside the try block so that it lives through the loop and is still there when the
    // world is reset.
    std::unique_ptr<SdlBackend> backend;
    try {
        SdlBackendOptions o;
        o.offscreen = true;
        backend = std::make_unique<SdlBackend>(o);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        // SkipWithError does not leave the function, so the return keeps the scene from being
        // built without a backend.
        return;
    }
    // The second argument is a percentage: 50 becomes a scale of 0.5.
    Renderer::SetRenderScale(static_cast<float>(state.range(1)) / 100.0f);
    BuildScene(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        World::Get().Step(1.0f / 60.0f);
        backend->EndFrame();
        GraphicsDevice::Finish();
    }
    // kIsRate divides the frame count by the elapsed time, which UseRealTime makes wall-clock
    // time.
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["drawCalls"] = Renderer::drawCallCount();
    World::Reset();
    // The scale is static state that outlasts this run, so it is put back to full.
    Renderer::SetRenderScale(1.0f);
}

}  // namespace

// Arguments: meshes, render scale in percent.
BENCHMARK(BM_OffscreenFrame)->Args({0, 100})->Args({1, 100})->Args({30, 100})->Args({30, 50})->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
