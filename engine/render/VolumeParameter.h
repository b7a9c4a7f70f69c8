#pragma once
#include <algorithm>
#include <memory>

#include "engine/math/Color.h"
#include "engine/math/Mathf.h"
#include "engine/math/Vector4.h"
#include "engine/render/Texture.h"

namespace Engine {

// One setting of a volume component. Only parameters whose override flag is
// on take part in blending; the others keep the stack's default.
class VolumeParameterBase {
public:
    virtual ~VolumeParameterBase() = default;
    bool overrideState() const { return _override; }
    void SetOverrideState(bool on) { _override = on; }
    // Blends this parameter from its current value towards `to`'s by t.
    virtual void InterpFrom(const VolumeParameterBase& to, float t) = 0;
    virtual void CopyFrom(const VolumeParameterBase& other) = 0;

protected:
    bool _override = false;
};

template <class T> class VolumeParameter : public VolumeParameterBase {
public:
    explicit VolumeParameter(T value = T{}, bool overrideState = false) : _value(std::move(value)) {
        _override = overrideState;
    }
    const T& value() const { return _value; }
    // Setting a value also turns the override on, as editing it in a scene would.
    void SetValue(T v) {
        _value = Filter(std::move(v));
        _override = true;
    }
    void InterpFrom(const VolumeParameterBase& to, float t) override {
        _value = Filter(Interp(_value, static_cast<const VolumeParameter&>(to)._value, t));
    }
    void CopyFrom(const VolumeParameterBase& other) override {
        const auto& o = static_cast<const VolumeParameter&>(other);
        _value = o._value;
        _override = o._override;
    }

protected:
    virtual T Filter(T v) const { return v; }
    // Numbers and colours blend linearly; anything else switches at t > 0.
    static T Interp(const T& from, const T& to, float t) {
        if constexpr (std::is_same_v<T, float>) return Mathf::LerpUnclamped(from, to, t);
        else if constexpr (std::is_same_v<T, Color>) return Color::LerpUnclamped(from, to, t);
        else if constexpr (std::is_same_v<T, Vector4>) return Vector4::LerpUnclamped(from, to, t);
        else return t > 0.0f ? to : from;
    }
    T _value;
};

using FloatParameter = VolumeParameter<float>;
using ColorParameter = VolumeParameter<Color>;
using Vector4Parameter = VolumeParameter<Vector4>;
using BoolParameter = VolumeParameter<bool>;
using TextureParameter = VolumeParameter<std::shared_ptr<Texture>>;

// A float kept within [min, max] whatever is set or blended.
class ClampedFloatParameter : public VolumeParameter<float> {
public:
    ClampedFloatParameter(float value, float min, float max, bool overrideState = false)
        : VolumeParameter<float>(std::clamp(value, min, max), overrideState), _min(min), _max(max) {}
    float min() const { return _min; }
    float max() const { return _max; }

protected:
    float Filter(float v) const override { return std::clamp(v, _min, _max); }

private:
    float _min, _max;
};

}  // namespace Engine
