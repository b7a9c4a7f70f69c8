#pragma once
#include <vector>

#include "engine/math/Vector3.h"
#include "engine/reflect/EnumNames.h"
#include "engine/reflect/FieldList.h"
#include "engine/reflect/TypeInfo.h"
#include "graphics/CameraBase.h"
#include "graphics/Polar.h"

namespace Quillmoor {

// Orbits a focus point: placed every frame by `polar` around it, aimed at it,
// with the field of view framing `baseSize` at it and the clipping planes kept
// around it, plus any number of decaying shakes. Animate it by changing the
// fields; nothing else is kept between frames.
class FocusCamera : public CameraBase {
    ENGINE_COMPONENT(FocusCamera, CameraBase)
public:
    enum class PolarAxis { X = 0, Y = 1, Z = 2 };

    class ShakeInfo {
    public:
        Engine::Vector3 direction;  // in the parent's space; its length scales the shake
        float length = 0.0f;
        float duration = 0.0f;
        float time = 0.0f;  // left
        float sign = 1.0f;  // flips every frame
    };

    static constexpr float MinNearClip = 0.01f;
    static constexpr float MaxFarClip = 2000.0f;

    static void DeclareFields(Engine::FieldList<FocusCamera>& f);

    float baseSize() const { return _baseSize; }
    void SetBaseSize(float v) { _baseSize = v; }
    const Engine::Vector3& focusPoint() const { return _focusPoint; }
    void SetFocusPoint(const Engine::Vector3& p) { _focusPoint = p; }
    const Polar& polar() const { return _polar; }
    // Stored as given, without normalising.
    void SetPolar(const Polar& p) { _polar = p; }
    PolarAxis polarAxis() const { return _polarAxis; }
    float nearFarSize() const { return _nearFarSize; }
    void SetNearFarSize(float v) { _nearFarSize = v; }
    const std::vector<ShakeInfo>& shakes() const { return _shakes; }

    // Puts the camera at `p` around the focus point, leaving `polar` alone (so
    // the next frame moves it back unless `polar` changes too). The X axis
    // leaves the position as it is.
    void SetPositionByFocusPolar(const Polar& p);
    // Adds a shake; shakes add up.
    void Shake(const Engine::Vector3& direction, float length, float duration);

protected:
    void LateUpdate() override;

    float _baseSize = 10.0f;
    Engine::Vector3 _focusPoint{0.0f, 0.0f, 0.0f};
    Polar _polar;
    PolarAxis _polarAxis = PolarAxis::Y;
    float _nearFarSize = 10.0f;
    std::vector<ShakeInfo> _shakes;

private:
    Engine::Vector3 UpHint() const;
    void ApplyShakes();
};

ENGINE_ENUM_NAMES(FocusCamera::PolarAxis, {FocusCamera::PolarAxis::X, "X"},
                  {FocusCamera::PolarAxis::Y, "Y"}, {FocusCamera::PolarAxis::Z, "Z"})

}  // namespace Quillmoor
