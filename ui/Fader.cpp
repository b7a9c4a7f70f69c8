/*
 * Drives a character's fade with one tween whose value sets both the opacity and the size of an
 * off-screen picture. Awake builds the quad and its material and must run before a fade; FadeIn
 * and FadeOut switch the objects on and hand over to Fade, whose tween calls DrawPicture with each
 * value. Separately, AfterUpdates refits the quad to the camera's view. The character sits on
 * kWaterLayer during the tween, so DrawPicture can render it alone, and returns to kDefaultLayer
 * on completion.
 */
#include "ui/Fader.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/math/Mathf.h"
#include "engine/platform/Screen.h"
#include "engine/reflect/FieldCodec.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/tween/Tweens.h"

namespace Quillmoor {

namespace {
constexpr const char* kTransparentShader = "Shaders/UnlitTransparent";
constexpr int kTransparentQueue = 3000;
}  // namespace

void Fader::Awake() {
    BehaviourBase::Awake();
    // Inactive parts count too: at creation the hierarchy may still be coming up.
    _renderer = GetComponentInChildren<Engine::MeshRenderer>(true);

    _mesh = Engine::Mesh::Create("TestMesh");
    _mesh->SetVertices({{0.5f, 0.5f, 0.0f}, {-0.5f, 0.5f, 0.0f}, {0.5f, -0.5f, 0.0f}, {-0.5f, -0.5f, 0.0f}});
    _mesh->SetUVs({{1.0f, 1.0f}, {0.0f, 1.0f}, {1.0f, 0.0f}, {0.0f, 0.0f}});
    _mesh->SetTriangles({1, 0, 2, 1, 2, 3});
    _mesh->MarkDynamic();

    // Created after the renderer search above, which could otherwise pick the quad's own
    // MeshRenderer as the character's.
    auto* obj = Engine::GameObject::Create("FadeMesh", {.active = false});
    obj->transform()->SetParent(transform(), false);
    obj->transform()->SetLocalPosition(Engine::Vector3(0.0f, 0.0f, 0.0f));
    obj->transform()->SetLocalRotation(Engine::Quaternion::identity());
    obj->transform()->SetLocalScale(Engine::Vector3(1.0f, 1.0f, 1.0f));
    _filter = obj->AddComponent<Engine::MeshFilter>();
    _filter->SetSharedMesh(_mesh);
    auto* quadRenderer = obj->AddComponent<Engine::MeshRenderer>();

    _material = Engine::Material::Create(Engine::Shader::Find(kTransparentShader));
    _material->SetFloat("_ZWrite", 0.0f);
    int queue = kTransparentQueue;
    // The material's own offset shifts the draw order: 3000 with an offset of 5 gives 3005, and
    // the cast drops any fraction.
    if (_material->HasProperty("_QueueOffset")) queue += static_cast<int>(_material->GetFloat("_QueueOffset"));
    _material->SetRenderQueue(queue);
    quadRenderer->SetSharedMaterial(_material);

    _fadeMeshObject = obj;
    SetReceivesAfterUpdates(true);
}

Engine::Tween Fader::FadeIn(float duration, std::function<void()> onComplete) {
    if (_fadeMeshObject) _fadeMeshObject->SetActive(true);
    gameObject()->SetActive(true);
    // The quad goes off before done runs; by then Fade has put the character back on its normal
    // layer, so it is drawn directly again.
    return Fade(0.0f, 1.0f, duration, [this, done = std::move(onComplete)] {
        if (_fadeMeshObject) _fadeMeshObject->SetActive(false);
        if (done) done();
    });
}

Engine::Tween Fader::FadeOut(float duration, std::function<void()> onComplete) {
    if (_fadeMeshObject) _fadeMeshObject->SetActive(true);
    gameObject()->SetActive(true);
    // Here done runs first, while the object is still active; the object goes off after it
    // returns, whatever done did.
    return Fade(1.0f, 0.0f, duration, [this, done = std::move(onComplete)] {
        if (done) done();
        if (_fadeMeshObject) _fadeMeshObject->SetActive(false);
        gameObject()->SetActive(false);
    });
}

Engine::Tween Fader::Fade(float startValue, float endValue, float duration, std::function<void()> onComplete) {
    if (_tween.IsActive()) {
        // The handle moves to a local and the member is emptied first, so code run by the
        // completion finds no active fade here.
        Engine::Tween running = _tween;
        _tween = {};
        running.Complete(false);
    }
    _tween = Engine::Tweens::To([this](float f) { DrawPicture(f); }, startValue, endValue, duration)
                 .SetLink(gameObject())
                 .OnStart([this] {
                     if (_renderer) _renderer->gameObject()->SetLayer(kWaterLayer);
                 })
                 .OnComplete([this, done = std::move(onComplete)] {
                     // Layer and handle are reset before done, so a fade that done starts keeps
                     // its own instead of having them overwritten.
                     if (_renderer) _renderer->gameObject()->SetLayer(kDefaultLayer);
                     _tween = {};
                     if (done) done();
                 });
    return _tween;
}

void Fader::DrawPicture(float f) {
    const Engine::Color tint(1.0f, 1.0f, 1.0f, f);
    _material->SetColor("_BaseColor", tint);
    _material->SetColor(tint);  // the name our unlit shader reads
    Engine::Camera* cam = _camera.get();
    if (!cam) return;

    // The engine cannot make an empty texture: the smallest picture is one pixel.
    const float area = f * f;
    // Each side scales with the square of f: on a 1920 by 1080 screen, 0.5 gives a 480 by 270
    // picture and 0 gives 1 by 1.
    const int width = std::max(1, Engine::Mathf::RoundToInt(static_cast<float>(Engine::Screen::width()) * area));
    const int height = std::max(1, Engine::Mathf::RoundToInt(static_cast<float>(Engine::Screen::height()) * area));
    auto texture = Engine::RenderTexture::GetTemporary(width, height, 16);

    // The camera is borrowed for one render, so the four settings changed below are saved here and
    // put back right after it; one left out would alter the camera's normal view.
    const int mask = cam->cullingMask();
    auto target = cam->targetTexture();
    const Engine::CameraClearFlags clear = cam->clearFlags();
    const Engine::Color background = cam->backgroundColor();

    cam->SetCullingMask(1 << kWaterLayer);
    cam->SetTargetTexture(texture);
    cam->SetClearFlags(Engine::CameraClearFlags::SolidColor);
    cam->SetBackgroundColor(Engine::Color(0.0f, 0.0f, 0.0f, 0.0f));
    Engine::Renderer::RenderCamera(*cam);

    cam->SetCullingMask(mask);
    cam->SetTargetTexture(std::move(target));
    cam->SetClearFlags(clear);
    cam->SetBackgroundColor(background);

    _material->SetTexture("_BaseMap", texture);
    _material->SetMainTexture(texture);  // the name our unlit shader samples
    Engine::RenderTexture::ReleaseTemporary(texture);
}

void Fader::AfterUpdates() {
    Engine::Camera* cam = _camera.get();
    Engine::GameObject* quad = _fadeMeshObject.get();
    if (!cam || !_renderer || !quad) return;
    // Viewport z is the distance in front of the camera, so reusing it below puts the corners in
    // the plane of the character's position.
    const float depth = cam->WorldToViewportPoint(_renderer->transform()->position()).z;
    // The corners are world points; the quad's own transform may not be the
    // world's, so they are stored in its local space.
    const Engine::Transform* local = quad->transform();
    std::vector<Engine::Vector3> corners;
    corners.reserve(4);
    // The corners follow the vertex order from Awake: upper right, upper left, lower right, lower
    // left. Another order would break the match with the UVs and triangles fixed there.
    for (Engine::Vector2 v : {Engine::Vector2(1, 1), Engine::Vector2(0, 1), Engine::Vector2(1, 0), Engine::Vector2(0, 0)})
        corners.push_back(local->InverseTransformPoint(cam->ViewportToWorldPoint(Engine::Vector3(v.x, v.y, depth))));
    _mesh->SetVertices(std::move(corners));
    _mesh->RecalculateBounds();
}

void Fader::DeclareFields(Engine::FieldList<Fader>& f) {
    f.Add("_camera", &Fader::_camera);
}

}  // namespace Quillmoor
