#pragma once
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/math/Color.h"
#include "engine/reflect/EnumNames.h"
#include "engine/reflect/TypeInfo.h"

namespace Engine {

enum class LightType { Directional, Point };
ENGINE_ENUM_NAMES(LightType, {LightType::Directional, "Directional"}, {LightType::Point, "Point"})

// A light for the lit shaders: directional lights shine along their object's
// +z; point lights fade to nothing at `range`. The first enabled directional
// light is the main light; up to four point lights are used per draw.
class Light : public Behaviour {
    ENGINE_COMPONENT(Light, Behaviour)

public:
    static constexpr int kMaxPointLights = 4;

    LightType type() const { return _type; }
    void SetType(LightType type) { _type = type; }
    Color color() const { return _color; }
    void SetColor(Color c) { _color = c; }
    float intensity() const { return _intensity; }
    void SetIntensity(float v) { _intensity = v; }
    float range() const { return _range; }
    void SetRange(float v) { _range = v; }

    // Lights that are enabled on active objects, in the order they were enabled.
    static const std::vector<Light*>& activeLights() { return Lights(); }

    // Light every surface gets regardless of lights (the scene's ambient colour).
    static Color ambientColor() { return _ambient; }
    static void SetAmbientColor(Color c) { _ambient = c; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    bool WantsUpdates() const override { return false; }

private:
    static void DeclareFields(FieldList<Light>& f);
    static std::vector<Light*>& Lights();
    LightType _type = LightType::Directional;
    Color _color = Color::white();
    float _intensity = 1.0f;
    float _range = 10.0f;
    static inline Color _ambient{0.2f, 0.2f, 0.2f, 1.0f};
};

}  // namespace Engine
