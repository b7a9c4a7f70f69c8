#pragma once
#include "engine/reflect/EnumNames.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/core/Behaviour.h"
#include "engine/math/Vector2.h"

namespace Engine::UI {

// Chooses the scale factor of the root canvas on the same object, so a layout
// made for one resolution fits other screens.
class CanvasScaler : public Behaviour {
    ENGINE_COMPONENT(CanvasScaler, Behaviour)

public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
    enum class ScreenMatchMode {
        MatchWidthOrHeight,  // log-space blend of the width and height ratios by matchWidthOrHeight
        Expand,              // the smaller ratio: the whole reference area stays visible
        Shrink,              // the larger ratio: the reference area covers the screen
    };
    friend ENGINE_ENUM_NAMES(ScaleMode, {ScaleMode::ConstantPixelSize, "ConstantPixelSize"},
                             {ScaleMode::ScaleWithScreenSize, "ScaleWithScreenSize"})
    friend ENGINE_ENUM_NAMES(ScreenMatchMode, {ScreenMatchMode::MatchWidthOrHeight, "MatchWidthOrHeight"},
                             {ScreenMatchMode::Expand, "Expand"}, {ScreenMatchMode::Shrink, "Shrink"})

    ScaleMode uiScaleMode() const { return _uiScaleMode; }
    void SetUiScaleMode(ScaleMode mode) { _uiScaleMode = mode; }
    Vector2 referenceResolution() const { return _referenceResolution; }
    // Both sides must be positive and finite (std::invalid_argument).
    void SetReferenceResolution(Vector2 resolution);
    ScreenMatchMode screenMatchMode() const { return _screenMatchMode; }
    void SetScreenMatchMode(ScreenMatchMode mode) { _screenMatchMode = mode; }
    // 0 matches the width, 1 the height; clamped to [0, 1].
    float matchWidthOrHeight() const { return _match; }
    void SetMatchWidthOrHeight(float match);
    // The factor used in ConstantPixelSize mode.
    float scaleFactor() const { return _scaleFactor; }
    void SetScaleFactor(float factor);

    // The factor for a screen area of `size` pixels. An empty area gives 1.
    float ComputeScaleFactor(Vector2 size) const;

private:
    ScaleMode _uiScaleMode = ScaleMode::ScaleWithScreenSize;
    Vector2 _referenceResolution{1080.0f, 1920.0f};
    ScreenMatchMode _screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float _match = 0.5f;
    float _scaleFactor = 1.0f;

    static void DeclareFields(FieldList<CanvasScaler>& f);
};

}  // namespace Engine::UI
