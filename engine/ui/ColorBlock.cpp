/*
 * Lists the colour block's fields under their names for the reflection layer: the state colours,
 * then the multiplier and fade time they share.
 */
#include "engine/ui/ColorBlock.h"

#include "engine/reflect/FieldCodec.h"

namespace Engine::UI {

void ColorBlock::DeclareFields(FieldList<ColorBlock>& f) {
    f.Add("normalColor", &ColorBlock::normalColor)
        .Add("highlightedColor", &ColorBlock::highlightedColor)
        .Add("pressedColor", &ColorBlock::pressedColor)
        .Add("selectedColor", &ColorBlock::selectedColor)
        .Add("disabledColor", &ColorBlock::disabledColor)
        .Add("colorMultiplier", &ColorBlock::colorMultiplier)
        .Add("fadeDuration", &ColorBlock::fadeDuration);
}

}  // namespace Engine::UI
