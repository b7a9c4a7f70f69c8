/*
 * Covers or uncovers the screen by changing the alpha of the panel's own image. Both fades get the
 * image through image(), then take one of three paths: no image, an instant change for a duration
 * of zero or less, or a tween. The caller's onComplete runs at once on the first two paths and at
 * the tween's end on the third.
 */
#include "ui/FadePanel.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"

namespace Quillmoor {

void FadePanel::Awake() {
    PanelBase::Awake();
    _myImage = GetComponent<Engine::UI::Image>();
}

Engine::UI::Image* FadePanel::image() {
    // A panel saved inactive has not woken yet when the first fade asks.
    if (!_myImage) _myImage = GetComponent<Engine::UI::Image>();
    return _myImage;
}

Engine::Tween FadePanel::FadeOut(float duration, Engine::Color color, std::function<void()> onComplete) {
    Engine::UI::Image* img = image();
    if (!img) {
        Engine::Log::Warning("FadePanel has no image to fade: " + gameObject()->name());
        if (onComplete) onComplete();
        return {};
    }
    img->gameObject()->SetActive(true);
    if (duration <= 0.0f) {
        // The instant path keeps the alpha the colour came with; the tween below runs from 0 to 1
        // whatever that alpha was.
        img->SetColor(color);
        if (onComplete) onComplete();
        return {};
    }
    color.a = 0.0f;
    img->SetColor(color);
    // The lambdas hold the raw image pointer, so the tween is linked to the image's object.
    return Engine::Tweens::ToAlpha([img] { return img->color(); }, [img](Engine::Color c) { img->SetColor(c); }, 1.0f,
                                   duration)
        .SetLink(img->gameObject())
        .OnComplete([done = std::move(onComplete)] {
            if (done) done();
        });
}

Engine::Tween FadePanel::FadeIn(float duration, Engine::Color color, std::function<void()> onComplete) {
    Engine::UI::Image* img = image();
    if (!img) {
        Engine::Log::Warning("FadePanel has no image to fade: " + gameObject()->name());
        if (onComplete) onComplete();
        return {};
    }
    if (duration <= 0.0f) {
        img->gameObject()->SetActive(false);
        if (onComplete) onComplete();
        return {};
    }
    img->gameObject()->SetActive(true);
    img->SetColor(color);
    return Engine::Tweens::ToAlpha([img] { return img->color(); }, [img](Engine::Color c) { img->SetColor(c); }, 0.0f,
                                   duration)
        .SetLink(img->gameObject())
        .OnComplete([img, done = std::move(onComplete)] {
            // Hidden before the callback, which therefore finds the screen already uncovered.
            img->gameObject()->SetActive(false);
            if (done) done();
        });
}

}  // namespace Quillmoor
