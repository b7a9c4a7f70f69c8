/*
 * Keeps a camera on a sphere around a focus point, looking at it, with clip planes and field of
 * view fitted to the distance. LateUpdate rebuilds the position from the polar angles every frame,
 * then aims, then sets the lens, and adds the shakes last. That order keeps shake offsets from
 * piling up and from affecting the aim or the measured distance. Shake only queues an entry;
 * ApplyShakes ages and removes it.
 */
#include "graphics/FocusCamera.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/reflect/FieldCodec.h"

namespace Quillmoor {

using Engine::Vector3;

void FocusCamera::DeclareFields(Engine::FieldList<FocusCamera>& f) {
    f.Add("_baseSize", &FocusCamera::_baseSize)
        .Add("_focusPoint", &FocusCamera::_focusPoint)
        .Add("_polarAxis", &FocusCamera::_polarAxis)
        .Add("_nearFarSize", &FocusCamera::_nearFarSize);
}

void FocusCamera::SetPositionByFocusPolar(const Polar& p) {
    const float h = p.h * Engine::Mathf::Deg2Rad;
    const float v = p.v * Engine::Mathf::Deg2Rad;
    Vector3 dir;
    // Angles are in degrees. For the Y axis, h = 0 and v = 0 put the camera on the point's +z
    // side; h = 90 and distance 5 put it 5 along +x. The X axis leaves the position as it was.
    switch (_polarAxis) {
        case PolarAxis::Y:
            // Forward turned by h about up, then by v about up x that.
            dir = {std::sin(h) * std::cos(v), -std::sin(v), std::cos(h) * std::cos(v)};
            break;
        case PolarAxis::Z:
            // Up turned by h about back, then by v about back x that.
            dir = {std::sin(h) * std::cos(v), std::cos(h) * std::cos(v), std::sin(v)};
            break;
        case PolarAxis::X:
            return;
    }
    _myTransform->SetLocalPosition(_focusPoint + dir * p.distance);
}

void FocusCamera::Shake(const Vector3& direction, float length, float duration) {
    ShakeInfo s;
    s.direction = direction;
    s.length = length;
    s.duration = duration;
    // Time counts down from the duration, and the ratio of the two is the remaining strength.
    s.time = duration;
    s.sign = 1.0f;
    _shakes.push_back(s);
}

Vector3 FocusCamera::UpHint() const {
    // Straight over (or under) the point the usual up hint is parallel to the
    // view, so another axis takes its place.
    const bool overhead = Engine::Mathf::Approximately(_polar.h, 0.0f) && Engine::Mathf::Approximately(_polar.v, 90.0f);
    switch (_polarAxis) {
        case PolarAxis::Z:
            return overhead ? Vector3::up() : Vector3::back();
        case PolarAxis::Y:
            return overhead ? Vector3::forward() : Vector3::up();
        case PolarAxis::X:
            break;
    }
    return Vector3::up();
}

void FocusCamera::LateUpdate() {
    SetPositionByFocusPolar(_polar);
    _myTransform->LookAt(_focusPoint, UpHint());

    Engine::Camera* camera = _myCamera.get();
    if (!camera) return;
    const float dist = Vector3::Distance(_myTransform->position(), _focusPoint);
    // The clip range is centred on the focus point: at distance 5 a _nearFarSize of 4 gives 3 to
    // 7, unless the fixed limits cut it short.
    camera->SetNearClipPlane(Engine::Mathf::Max(dist - _nearFarSize * 0.5f, MinNearClip));
    camera->SetFarClipPlane(Engine::Mathf::Min(dist + _nearFarSize * 0.5f, MaxFarClip));
    // _baseSize is half the view's extent at the focus distance, as it is for the orthographic
    // size below. With both at 5 the half angle is 45 degrees and the field of view 90; the factor
    // turns radians into degrees.
    camera->SetFieldOfView(2.0f * std::atan(_baseSize / dist) * 57.29578f);

    // Shakes are applied in perspective only; in orthographic mode queued ones wait without
    // ageing.
    if (camera->orthographic()) {
        camera->SetOrthographicSize(_baseSize);
        return;
    }
    ApplyShakes();
}

void FocusCamera::ApplyShakes() {
    // While time is stopped the shakes neither age nor move the camera, so a paused view holds
    // still.
    if (_shakes.empty() || !(Engine::Time::timeScale() > 0.0f)) return;
    Vector3 p = _myTransform->localPosition();
    const float dt = Engine::Time::deltaTime();
    bool anyDone = false;
    for (ShakeInfo& s : _shakes) {
        s.time -= dt;
        // Leaving before the division below means a shake with a zero duration is dropped without
        // being applied.
        if (s.time <= 0.0f) {
            anyDone = true;
            continue;
        }
        // The push fades linearly and changes side each frame: length 0.2 with half its time left
        // moves the camera by 0.1 for a unit direction, then back the other way.
        p += s.direction * (s.sign * s.length * (s.time / s.duration));
        s.sign = -s.sign;
    }
    _myTransform->SetLocalPosition(p);
    // Finished shakes are removed after the loop, since erasing inside it would invalidate the
    // iteration.
    if (anyDone) std::erase_if(_shakes, [](const ShakeInfo& s) { return s.time <= 0.0f; });
}

}  // namespace Quillmoor
