#pragma once
#include <functional>

#include "engine/math/Color.h"
#include "engine/reflect/FieldList.h"
#include "engine/tween/Tween.h"
#include "ui/PanelBase.h"

namespace Engine::UI {
class Image;
}

namespace Quillmoor {

// A full-screen single-colour panel on the overlay layer: FadeOut covers the
// screen with a colour, FadeIn uncovers it. A new fade does not stop a running
// one; the caller owns the returned tween (empty when the fade was instant).
class FadePanel : public PanelBase {
    ENGINE_COMPONENT(FadePanel, PanelBase)
public:
    Engine::Tween FadeOut(float duration, Engine::Color color, std::function<void()> onComplete = nullptr);
    Engine::Tween FadeIn(float duration, Engine::Color color, std::function<void()> onComplete = nullptr);

    Engine::UI::Image* image();

protected:
    void Awake() override;

private:
    Engine::UI::Image* _myImage = nullptr;
};

}  // namespace Quillmoor
