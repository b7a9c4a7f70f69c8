#pragma once
#include <functional>
#include <string>

#include "engine/core/Ref.h"
#include "engine/core/RectTransform.h"
#include "engine/reflect/FieldList.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/ColorBlock.h"

namespace Quillmoor {

class UIManager;

// The framework's button: shrinks while touched and pressed and bounces back
// on release, plays a click sound and effect, and holds the global input lock
// for the bounce so that no other button takes a second tap meanwhile. A
// child hit area keeps the unscaled size, so a finger near the edge stays on
// a shrunk button.
class ButtonBase : public Engine::UI::Button {
    ENGINE_COMPONENT(ButtonBase, Engine::UI::Button)
public:
    static constexpr float defaultScale = 1.0f;
    static constexpr float touchScale = 0.95f;
    static constexpr float pushScale = 0.9f;
    static constexpr float scaleDuration = 0.2f;

    // Only the disabled state is grey.
    static const Engine::UI::ColorBlock defaultColorBlock;
    // Every state grey: for a button a screen shows as unavailable.
    static const Engine::UI::ColorBlock invalidColorBlock;

    std::function<void()> onPointerDown;
    std::function<void()> onLongTap;

    const std::string& Notification() const { return _notification; }
    void SetNotification(std::string text) { _notification = std::move(text); }

    Engine::RectTransform* myRectTransform();

    // The global input lock is held, or the nearest InputLockBehaviour on
    // this object or above it is locked.
    bool IsLock() const;

    // Replaces every handler that code gave the click event.
    void SetOnClick(std::function<void()> onClick);
    void SetOnLongTap(std::function<void()> callback) { onLongTap = std::move(callback); }

    // Finishes a running scale animation at once, completion included.
    void CompleteTween();
    void UpdateRaycastPadding(float scale);
    void ScaleTween(float startScale, float endScale, Engine::Ease ease, std::function<void()> onStart = nullptr,
                    std::function<void()> onComplete = nullptr);

    bool isTouching() const { return _isTouching; }
    bool isTapping() const { return _isTapping; }
    Engine::RectTransform* collision() const { return _collision.get(); }

    void OnPointerDown(Engine::UI::PointerEventData& eventData) override;
    void OnPointerUp(Engine::UI::PointerEventData& eventData) override;
    void OnPointerEnter(Engine::UI::PointerEventData& eventData) override;
    void OnPointerExit(Engine::UI::PointerEventData& eventData) override;
    void OnPointerClick(Engine::UI::PointerEventData& eventData) override;

protected:
    void Awake() override;
    void OnDestroy() override;
    void Update() override;

private:
    void CreateCollision();

    std::string _clickEffectName;
    std::string _clickSeName;
    std::string _notification;
    Engine::RectTransform* _myRectTransform = nullptr;
    bool _isTouching = false;
    bool _isTapping = false;
    bool _isDestroying = false;
    Engine::Tween _scalingTween;
    Engine::Ref<Engine::RectTransform> _collision;

    static void DeclareFields(Engine::FieldList<ButtonBase>& f);
};

}  // namespace Quillmoor
