#pragma once
#include "engine/reflect/FieldList.h"
#include "engine/math/Color.h"

namespace Engine::UI {

// The colours a selectable tints its target graphic with, one per state,
// times `colorMultiplier`, reached over `fadeDuration` seconds (0: at once).
struct ColorBlock {
    ENGINE_RECORD(ColorBlock)
    Color normalColor = Color::white();
    Color highlightedColor{0.9607843f, 0.9607843f, 0.9607843f, 1.0f};
    Color pressedColor{0.7843137f, 0.7843137f, 0.7843137f, 1.0f};
    Color selectedColor{0.9607843f, 0.9607843f, 0.9607843f, 1.0f};
    Color disabledColor{0.7843137f, 0.7843137f, 0.7843137f, 0.5019608f};
    // Scales the state colour, so results can pass 1: a multiplier of 2 turns the pressed 0.784
    // into about 1.57.
    float colorMultiplier = 1.0f;
    float fadeDuration = 0.1f;

    static constexpr ColorBlock defaultColorBlock() { return ColorBlock{}; }
    // Compares every member exactly, floats included, so the slightest change makes two blocks
    // unequal.
    friend constexpr bool operator==(const ColorBlock&, const ColorBlock&) = default;

    static void DeclareFields(FieldList<ColorBlock>& f);
};

}  // namespace Engine::UI
