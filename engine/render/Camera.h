#pragma once
#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector3.h"
#include "engine/reflect/EnumNames.h"
#include "engine/render/Ray.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/render/RenderTexture.h"

namespace Engine {

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };
enum class CameraRenderType { Base, Overlay };
ENGINE_ENUM_NAMES(CameraClearFlags, {CameraClearFlags::Skybox, "Skybox"}, {CameraClearFlags::SolidColor, "SolidColor"},
                  {CameraClearFlags::Depth, "Depth"}, {CameraClearFlags::Nothing, "Nothing"})
ENGINE_ENUM_NAMES(CameraRenderType, {CameraRenderType::Base, "Base"}, {CameraRenderType::Overlay, "Overlay"})

// A view of the scene. Conventions: left-handed, the camera looks along its
// object's +z with +y up; screen points are pixels from the lower-left corner
// of the target (the window, or targetTexture), z being the distance in
// front of the camera along its view axis; viewport points are 0..1 over the
// camera's rect.
//
// Base cameras are drawn every frame in order of depth, each followed by the
// overlay cameras of its stack, which draw into the same target after
// clearing depth only. Skybox clears fill with backgroundColor (there is no
// sky). Everything but drawing works without a GL context.
class Camera : public Behaviour {
    ENGINE_COMPONENT(Camera, Behaviour)

public:
    // The base camera drawing to the screen with the lowest depth (empty when none).
    static Camera* main();
    // Enabled cameras on active objects, in the order they were enabled.
    static const std::vector<Camera*>& allCameras() { return Cameras(); }

    bool orthographic() const { return _orthographic; }
    void SetOrthographic(bool v) { _orthographic = v; }
    // Vertical, in degrees.
    float fieldOfView() const { return _fieldOfView; }
    void SetFieldOfView(float degrees) { _fieldOfView = degrees; }
    // Half the visible height in world units (orthographic).
    float orthographicSize() const { return _orthographicSize; }
    void SetOrthographicSize(float v) { _orthographicSize = v; }
    float nearClipPlane() const { return _near; }
    void SetNearClipPlane(float v) { _near = v; }
    float farClipPlane() const { return _far; }
    void SetFarClipPlane(float v) { _far = v; }

    CameraClearFlags clearFlags() const { return _clearFlags; }
    void SetClearFlags(CameraClearFlags f) { _clearFlags = f; }
    Color backgroundColor() const { return _backgroundColor; }
    void SetBackgroundColor(Color c) { _backgroundColor = c; }
    // Bit i set: objects on layer i are drawn.
    int cullingMask() const { return _cullingMask; }
    void SetCullingMask(int mask) { _cullingMask = mask; }
    float depth() const { return _depth; }
    void SetDepth(float d) { _depth = d; }

    CameraRenderType renderType() const { return _renderType; }
    void SetRenderType(CameraRenderType t) { _renderType = t; }
    // Overlay cameras drawn after this base camera, in list order.
    std::vector<Ref<Camera>>& cameraStack() { return _stack; }
    const std::vector<Ref<Camera>>& cameraStack() const { return _stack; }

    // Draw into this texture instead of the screen (empty: the screen).
    const std::shared_ptr<RenderTexture>& targetTexture() const { return _targetTexture; }
    void SetTargetTexture(std::shared_ptr<RenderTexture> t) { _targetTexture = std::move(t); }
    // Normalised viewport inside the target.
    Rect rect() const { return _rect; }
    void SetRect(const Rect& r) { _rect = r; }
    Rect pixelRect() const;
    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;

    // Whether renderer features' post-processing passes run for this camera.
    bool renderPostProcessing() const { return _postProcessing; }
    void SetRenderPostProcessing(bool on) { _postProcessing = on; }

    Matrix4x4 projectionMatrix() const;
    Matrix4x4 worldToCameraMatrix() const;
    Matrix4x4 cameraToWorldMatrix() const;

    Vector3 WorldToScreenPoint(Vector3 world) const;
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 WorldToViewportPoint(Vector3 world) const;
    Vector3 ViewportToWorldPoint(Vector3 viewport) const;
    // The camera's matrices as they are now, for turning many viewport points
    // into world points in one go (each with exactly ViewportToWorldPoint's
    // result) without deriving and inverting them for every point.
    struct ViewportUnprojection {
        Matrix4x4 inverseProjection;
        Matrix4x4 cameraToWorld;
        Vector3 ToWorld(Vector3 viewport) const;
    };
    ViewportUnprojection viewportUnprojection() const;
    Vector3 ScreenToViewportPoint(Vector3 screen) const;
    Vector3 ViewportToScreenPoint(Vector3 viewport) const;
    // From the near plane through the point, towards the far plane.
    Ray ScreenPointToRay(Vector3 screen) const;
    Ray ViewportPointToRay(Vector3 viewport) const;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    bool WantsUpdates() const override { return false; }

private:
    static void DeclareFields(FieldList<Camera>& f);
    static std::vector<Camera*>& Cameras();
    // Target size in pixels (the texture's, or the screen's).
    int TargetWidth() const;
    int TargetHeight() const;

    bool _orthographic = false;
    float _fieldOfView = 60.0f;
    float _orthographicSize = 5.0f;
    float _near = 0.3f;
    float _far = 1000.0f;
    CameraClearFlags _clearFlags = CameraClearFlags::Skybox;
    Color _backgroundColor{0.19215687f, 0.3019608f, 0.4745098f, 0.0f};
    int _cullingMask = ~0;
    float _depth = 0.0f;
    CameraRenderType _renderType = CameraRenderType::Base;
    std::vector<Ref<Camera>> _stack;
    std::shared_ptr<RenderTexture> _targetTexture;
    Rect _rect{0.0f, 0.0f, 1.0f, 1.0f};
    bool _postProcessing = false;
};

}  // namespace Engine
