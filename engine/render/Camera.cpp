#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/Screen.h"
#include "engine/reflect/FieldCodec.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/Renderer.h"

namespace Engine {

std::vector<Camera*>& Camera::Cameras() {
    static std::vector<Camera*> cameras;
    return cameras;
}

Camera* Camera::main() {
    Camera* best = nullptr;
    // The strict < keeps the camera enabled first when depths are equal.
    for (Camera* c : Cameras())
        if (c->_renderType == CameraRenderType::Base && !c->_targetTexture && (!best || c->_depth < best->_depth))
            best = c;
    return best;
}

// The strings are the names the fields are found by, and may differ from the member, as
// _nearClipPlane does for _near. _targetTexture is not declared here, so it is set through
// SetTargetTexture.
void Camera::DeclareFields(FieldList<Camera>& f) {
    f.Add("_orthographic", &Camera::_orthographic)
        .Add("_fieldOfView", &Camera::_fieldOfView)
        .Add("_orthographicSize", &Camera::_orthographicSize)
        .Add("_nearClipPlane", &Camera::_near)
        .Add("_farClipPlane", &Camera::_far)
        .Add("_clearFlags", &Camera::_clearFlags)
        .Add("_backgroundColor", &Camera::_backgroundColor)
        .Add("_cullingMask", &Camera::_cullingMask)
        .Add("_depth", &Camera::_depth)
        .Add("_renderType", &Camera::_renderType)
        .Add("_cameraStack", &Camera::_stack)
        .Add("_rect", &Camera::_rect)
        .Add("_renderPostProcessing", &Camera::_postProcessing);
}

void Camera::Awake() {
    Renderer::EnsureInstalled();
    RenderAssets::RegisterLoaders();
}
void Camera::OnEnable() { Cameras().push_back(this); }
// Must undo OnEnable's push: the list holds raw pointers, and main() reads through them.
void Camera::OnDisable() { std::erase(Cameras(), this); }

int Camera::TargetWidth() const { return _targetTexture ? _targetTexture->width() : Screen::width(); }
int Camera::TargetHeight() const { return _targetTexture ? _targetTexture->height() : Screen::height(); }

Rect Camera::pixelRect() const {
    const float w = static_cast<float>(TargetWidth()), h = static_cast<float>(TargetHeight());
    // The rect is clipped to the target, as drawing is.
    float x0 = std::clamp(_rect.x, 0.0f, 1.0f), y0 = std::clamp(_rect.y, 0.0f, 1.0f);
    float x1 = std::clamp(_rect.xMax(), 0.0f, 1.0f), y1 = std::clamp(_rect.yMax(), 0.0f, 1.0f);
    // For example, x 0.5 and width 1 on an 800 pixel wide target: xMax 1.5 is clamped to 1, so the
    // result runs from 400 to 800.
    return Rect::MinMaxRect(x0 * w, y0 * h, x1 * w, y1 * h);
}

// Rounds to the nearest pixel instead of cutting off: a third of 800 gives 267.
int Camera::pixelWidth() const { return static_cast<int>(std::lround(pixelRect().width)); }
int Camera::pixelHeight() const { return static_cast<int>(std::lround(pixelRect().height)); }

float Camera::aspect() const {
    Rect r = pixelRect();
    // An empty rect gives 1, so that the projection gets no division by zero.
    return r.height > 0.0f ? r.width / r.height : 1.0f;
}

Matrix4x4 Camera::projectionMatrix() const {
    const float a = aspect();
    // Size 5 at aspect 2 shows 10 units to either side and 5 up and down.
    if (_orthographic)
        return Matrix4x4::Ortho(-_orthographicSize * a, _orthographicSize * a, -_orthographicSize, _orthographicSize,
                                _near, _far);
    return Matrix4x4::Perspective(_fieldOfView, a, _near, _far);
}

Matrix4x4 Camera::cameraToWorldMatrix() const {
    // Scale does not stretch the view.
    return Matrix4x4::TRS(transform()->position(), transform()->rotation(), Vector3::one());
}

Matrix4x4 Camera::worldToCameraMatrix() const { return cameraToWorldMatrix().inverse(); }

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    Vector3 v = worldToCameraMatrix().MultiplyPoint3x4(world);
    Vector4 clip = projectionMatrix() * Vector4(v, 1.0f);
    // In perspective, w is 0 for a point in the camera's own plane; it gets the viewport centre.
    // The z returned is the distance in view space, not clip depth, which is what
    // ViewportToWorldPoint expects back.
    if (clip.w == 0.0f) return {0.5f, 0.5f, v.z};
    return {(clip.x / clip.w) * 0.5f + 0.5f, (clip.y / clip.w) * 0.5f + 0.5f, v.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 viewport) const { return viewportUnprojection().ToWorld(viewport); }

Camera::ViewportUnprojection Camera::viewportUnprojection() const {
    return {projectionMatrix().inverse(), cameraToWorldMatrix()};
}

Vector3 Camera::ViewportUnprojection::ToWorld(Vector3 viewport) const {
    // Unproject the point on the near and far planes and take the one at the
    // asked depth on the line between them: exact for either projection.
    const float nx = viewport.x * 2.0f - 1.0f, ny = viewport.y * 2.0f - 1.0f;
    Vector3 n = inverseProjection.MultiplyPoint({nx, ny, -1.0f});
    Vector3 f = inverseProjection.MultiplyPoint({nx, ny, 1.0f});
    float t = (f.z != n.z) ? (viewport.z - n.z) / (f.z - n.z) : 0.0f;
    Vector3 view = n + (f - n) * t;
    return cameraToWorld.MultiplyPoint3x4(view);
}

Vector3 Camera::ScreenToViewportPoint(Vector3 screen) const {
    Rect r = pixelRect();
    // A rect without width or height gives 0 on that axis instead of dividing by zero.
    return {r.width > 0 ? (screen.x - r.x) / r.width : 0.0f, r.height > 0 ? (screen.y - r.y) / r.height : 0.0f,
            screen.z};
}

Vector3 Camera::ViewportToScreenPoint(Vector3 viewport) const {
    Rect r = pixelRect();
    return {r.x + viewport.x * r.width, r.y + viewport.y * r.height, viewport.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const { return ViewportToScreenPoint(WorldToViewportPoint(world)); }

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const { return ViewportToWorldPoint(ScreenToViewportPoint(screen)); }

Ray Camera::ViewportPointToRay(Vector3 viewport) const {
    // Unprojecting both ends suits either projection: rays come out parallel in orthographic and
    // spread out in perspective.
    Vector3 a = ViewportToWorldPoint({viewport.x, viewport.y, _near});
    Vector3 b = ViewportToWorldPoint({viewport.x, viewport.y, _far});
    return Ray(a, b - a);
}

Ray Camera::ScreenPointToRay(Vector3 screen) const { return ViewportPointToRay(ScreenToViewportPoint(screen)); }

}  // namespace Engine
